// Movies through FFmpeg's libraries, built as the module the SDL backend loads on its first
// movie. Decoding runs on the game's thread, a little at every
// service call: pictures are queued with their times and shown when due on the wall clock, the
// sound goes to the mixer as it is decoded. A movie whose input ends (or breaks off) has ended
// once its last picture and sound are due.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/movie_module.h"

namespace {

// Set by HeshuanMovieModule before any other call here; the wrappers below use it unchecked.
const MovieHostCalls* g_host = nullptr;

SDL_Window* SdlHostWindow() { return g_host->window(); }
SDL_Renderer* SdlHostRenderer() { return g_host->renderer(); }
void SdlHostDrawFrame() { g_host->drawFrame(); }
SDL_Rect SdlHostFrameRect() { return g_host->frameRect(); }
int SdlMediaNextDevice() { return g_host->nextDevice(); }
bool SdlMediaOpenAudio() { return g_host->openAudio(); }
int SdlMediaSampleRate() { return g_host->sampleRate(); }
void SdlMovieQueueSound(const std::int16_t* samples, std::size_t count) { g_host->queueSound(samples, count); }
void SdlMovieClearSound() { g_host->clearSound(); }
void HostPostMediaNotice(bool /*movie*/, int device) { g_host->postMovieEnded(device); }

constexpr int MAX_MOVIE_SIDE = 4096;
// Packets read while looking for the first picture of a file being opened.
constexpr int PROBE_PACKETS = 512;
// Packets read at most per service call, so the pump stays responsive.
constexpr int PACKETS_PER_SERVICE = 64;
// Stops reading for pictures, but is no hard cap: steps taken for the sound can queue more.
constexpr std::size_t MAX_QUEUED_PICTURES = 16;
// How far ahead of the clock the sound is decoded.
constexpr std::int64_t SOUND_LEAD_MS = 300;
// The picture shown is put on the screen again this often, over whatever the display drew.
constexpr std::int64_t REPRESENT_MS = 40;

std::int64_t NowMs() { return static_cast<std::int64_t>(SDL_GetTicks64()); }

// Owns its frame without a destructor, so whoever takes a Picture off the queue must free the
// frame first. The time counts from the start of the stream.
struct Picture {
    AVFrame* frame = nullptr;
    std::int64_t timeMs = 0;
};

// One pass over the file: demuxer, decoders and converters.
class MovieDecoder {
public:
    ~MovieDecoder() { Close(); }

    // Starts from a closed state. A failure may leave some parts open; the next Close, or the
    // destructor, frees them.
    bool Open(const char* path, bool withSound)
    {
        Close();
        if (avformat_open_input(&format_, path, nullptr, nullptr) != 0) return false;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoStream_ < 0 || !OpenCodec(videoStream_, codec, &video_)) return false;
        if (video_->width <= 0 || video_->height <= 0 || video_->width > MAX_MOVIE_SIDE ||
            video_->height > MAX_MOVIE_SIDE) {
            return false;
        }
        AVStream* stream = format_->streams[videoStream_];
        AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
        // 25 pictures a second give 1000 * 1 / 25 = 40 ms. The floor of 1 keeps estimated times
        // moving at extreme rates, and an unknown rate leaves the value as it was.
        if (rate.num > 0 && rate.den > 0) {
            pictureMs_ = std::max<std::int64_t>(1, av_rescale(1000, rate.den, rate.num));
        }
        // Its result is not checked: a movie whose sound cannot be opened plays silently.
        if (withSound) OpenSound();
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return packet_ != nullptr && frame_ != nullptr;
    }

    // FFmpeg's free functions accept null and clear the pointer they are given, so this works
    // after a partial Open and can be repeated. The counters go back to zero for the next pass.
    void Close()
    {
        for (Picture& p : pictures_) av_frame_free(&p.frame);
        pictures_.clear();
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        swr_free(&resampler_);
        avcodec_free_context(&audio_);
        avcodec_free_context(&video_);
        avformat_close_input(&format_);
        videoStream_ = audioStream_ = -1;
        inputEnded_ = false;
        nextPictureMs_ = 0;
        lastPictureEndMs_ = 0;
        soundSamples_ = 0;
    }

    int Width() const { return video_ != nullptr ? video_->width : 0; }
    int Height() const { return video_ != nullptr ? video_->height : 0; }
    bool InputEnded() const { return inputEnded_; }
    std::deque<Picture>& Pictures() { return pictures_; }
    // When the last picture and the last sound decoded so far are over.
    std::int64_t EndMs() const
    {
        // Samples are counted per channel: 22050 of them at 44100 Hz are 500 ms.
        std::int64_t soundMs = soundSamples_ * 1000 / SdlMediaSampleRate();
        return std::max(lastPictureEndMs_, soundMs);
    }
    std::int64_t SoundDecodedMs() const
    {
        // Without sound the answer is later than any clock, so Service never reads on for its
        // sake.
        return audio_ != nullptr && resampler_ != nullptr ? soundSamples_ * 1000 / SdlMediaSampleRate() : INT64_MAX;
    }

    // Reads one packet and decodes what it gives; at the end of the input drains the decoders.
    void Step()
    {
        if (inputEnded_) return;
        if (av_read_frame(format_, packet_) < 0) {
            // A read error counts as the end too. The null packets make the decoders hand out the
            // pictures and sound they still hold back.
            inputEnded_ = true;
            avcodec_send_packet(video_, nullptr);
            ReceivePictures();
            if (audio_ != nullptr) {
                avcodec_send_packet(audio_, nullptr);
                ReceiveSound();
            }
            return;
        }
        // A packet that does not decode is dropped; the movie goes on with the next one.
        if (packet_->stream_index == videoStream_) {
            // Everything ready is received after each packet, which leaves the decoder room for
            // the next one.
            if (avcodec_send_packet(video_, packet_) == 0) ReceivePictures();
        } else if (audio_ != nullptr && packet_->stream_index == audioStream_) {
            if (avcodec_send_packet(audio_, packet_) == 0) ReceiveSound();
        }
        av_packet_unref(packet_);
    }

private:
    bool OpenCodec(int stream, const AVCodec* codec, AVCodecContext** context)
    {
        // The context goes into the caller's pointer before it is fully open, so on failure the
        // caller still has it to free.
        if (codec == nullptr) return false;
        *context = avcodec_alloc_context3(codec);
        if (*context == nullptr) return false;
        if (avcodec_parameters_to_context(*context, format_->streams[stream]->codecpar) < 0) return false;
        return avcodec_open2(*context, codec, nullptr) == 0;
    }

    void OpenSound()
    {
        const AVCodec* codec = nullptr;
        // Passing the video stream prefers the sound that belongs to it.
        audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, &codec, 0);
        if (audioStream_ < 0 || !OpenCodec(audioStream_, codec, &audio_)) {
            // A null audio_ is how the rest of the decoder knows there is no sound, so each
            // failure here restores it.
            avcodec_free_context(&audio_);
            audioStream_ = -1;
            return;
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // The output is interleaved 16-bit stereo at the host's rate, whatever the file holds,
        // because the queue takes bare samples with no format beside them.
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, SdlMediaSampleRate(), &audio_->ch_layout,
                                audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            avcodec_free_context(&audio_);
            audioStream_ = -1;
        }
    }

    // Subtracting the stream's own start puts its beginning at 0. With a time base of 1/90000 and
    // a start of 90000, timestamp 135000 becomes 45000 / 90000 s = 500 ms.
    std::int64_t ToMs(std::int64_t timestamp, int stream) const
    {
        const AVStream* s = format_->streams[stream];
        std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        return av_rescale_q(timestamp - start, s->time_base, AVRational{1, 1000});
    }

    void ReceivePictures()
    {
        while (avcodec_receive_frame(video_, frame_) == 0) {
            std::int64_t ts = frame_->best_effort_timestamp;
            // A picture without a timestamp follows the one before by pictureMs_: after one at 80
            // ms, with 40 ms a picture, it gets 120.
            std::int64_t timeMs = ts != AV_NOPTS_VALUE ? ToMs(ts, videoStream_) : nextPictureMs_;
            timeMs = std::max<std::int64_t>(timeMs, 0);
            AVFrame* copy = av_frame_alloc();
            if (copy != nullptr) {
                // Moves the buffers without copying pixels and leaves frame_ empty for the next
                // receive.
                av_frame_move_ref(copy, frame_);
                pictures_.push_back(Picture{copy, timeMs});
            }
            av_frame_unref(frame_);
            // Advances even when no copy could be allocated, so later estimated times do not slip.
            nextPictureMs_ = timeMs + pictureMs_;
            lastPictureEndMs_ = std::max(lastPictureEndMs_, nextPictureMs_);
        }
    }

    void ReceiveSound()
    {
        while (avcodec_receive_frame(audio_, frame_) == 0) {
            if (resampler_ != nullptr) {
                // An upper bound that includes samples the resampler still holds; doubled below
                // because each sample has a left and a right value.
                int room = swr_get_out_samples(resampler_, frame_->nb_samples);
                if (room > 0) {
                    sound_.resize(static_cast<std::size_t>(room) * 2);
                    auto* out = reinterpret_cast<std::uint8_t*>(sound_.data());
                    int got = swr_convert(resampler_, &out, room,
                                          const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
                    if (got > 0) {
                        SdlMovieQueueSound(sound_.data(), static_cast<std::size_t>(got) * 2);
                        // Counts what was decoded, whether or not the queue accepted it, so the
                        // sound's clock moves on even when samples are dropped.
                        soundSamples_ += got;
                    }
                }
            }
            av_frame_unref(frame_);
        }
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    bool inputEnded_ = false;
    // Used until a file states its rate; about 15 pictures a second.
    std::int64_t pictureMs_ = 66;
    std::int64_t nextPictureMs_ = 0;
    std::int64_t lastPictureEndMs_ = 0;
    std::int64_t soundSamples_ = 0;
    std::deque<Picture> pictures_;
    std::vector<std::int16_t> sound_;
};

// The one open movie. It outlives single plays: the decoder is reopened for each, while the size,
// place and buffers stay.
struct Movie {
    int id = 0;
    std::string path;
    MovieDecoder decoder;
    int width = 0, height = 0;
    // Place in the game's surface, whose size is needed to scale it to the frame on screen.
    int x = 0, y = 0, surfaceWidth = 640, surfaceHeight = 480;
    bool playing = false;
    bool fullScreen = false;
    // True only if the movie itself switched the window, so a window that was already full screen
    // stays so afterwards.
    bool madeFullScreen = false;
    std::int64_t startMs = 0;
    SDL_Texture* texture = nullptr;
    SDL_Renderer* textureRenderer = nullptr;
    SwsContext* scaler = nullptr;
    std::uint8_t* planes[4] = {};
    int pitches[4] = {};
    SDL_Rect shown = {0, 0, 0, 0};  // where the picture lies, in window coordinates
    std::int64_t presentedMs = 0;
};

std::unique_ptr<Movie> g_movie;
// Set by the event watch and taken by TakeMovieClick; several clicks in between count as one.
std::atomic<bool> g_movieClicked{false};
std::atomic<std::uint64_t> g_framesShown{0};

// Device 0 and the id of a movie closed earlier both give null, so callers need no other check.
Movie* FindMovie(int device)
{
    return device != 0 && g_movie != nullptr && g_movie->id == device ? g_movie.get() : nullptr;
}

// SDL calls this as events are queued and ignores what a watch returns, so the click still reaches
// the game.
int WatchClicks(void* /*unused*/, SDL_Event* event)
{
    if (event->type != SDL_MOUSEBUTTONDOWN || event->button.button != SDL_BUTTON_LEFT) return 0;
    Movie* m = g_movie.get();
    if (m == nullptr || !m->playing) return 0;
    int x = 0, y = 0;
    // Read afresh in window coordinates, the ones m->shown is kept in; a renderer with a logical
    // size may have rescaled those in the event.
    SDL_GetMouseState(&x, &y);
    SDL_Point point{x, y};
    if (m->fullScreen || SDL_PointInRect(&point, &m->shown)) g_movieClicked = true;
    return 0;
}

void FreePictureBuffers(Movie& m)
{
    // The planes share one allocation that starts at planes[0], so freeing that frees them all.
    if (m.planes[0] != nullptr) av_freep(&m.planes[0]);
    sws_freeContext(m.scaler);
    m.scaler = nullptr;
    if (m.texture != nullptr) SDL_DestroyTexture(m.texture);
    m.texture = nullptr;
    m.textureRenderer = nullptr;
}

// The picture's rectangle in renderer output pixels: over the game's frame as the display
// scales it, or as large as the output allows.
SDL_Rect PlaceOnOutput(const Movie& m, SDL_Renderer* renderer)
{
    if (m.fullScreen) {
        int outWidth = 0, outHeight = 0;
        SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
        // The smaller ratio keeps the whole picture visible and its shape intact. A 320x240 movie
        // on a 1920x1080 output scales by min(6, 4.5) = 4.5 to 1440x1080, with 240 pixels free on
        // each side.
        double scale = std::min(static_cast<double>(outWidth) / m.width, static_cast<double>(outHeight) / m.height);
        int w = static_cast<int>(m.width * scale), h = static_cast<int>(m.height * scale);
        return SDL_Rect{(outWidth - w) / 2, (outHeight - h) / 2, w, h};
    }
    SDL_Rect frame = SdlHostFrameRect();
    // Multiplies in 64 bits before dividing, to keep precision without overflow: x = 100 on a
    // 640-wide surface lies at 200 in a 1280-wide frame.
    auto sx = [&](int v) { return static_cast<int>(static_cast<std::int64_t>(v) * frame.w / m.surfaceWidth); };
    auto sy = [&](int v) { return static_cast<int>(static_cast<std::int64_t>(v) * frame.h / m.surfaceHeight); };
    return SDL_Rect{frame.x + sx(m.x), frame.y + sy(m.y), sx(m.width), sy(m.height)};
}

bool PrepareTexture(Movie& m, SDL_Renderer* renderer)
{
    // A texture belongs to the renderer that made it, so a new renderer means new buffers. The
    // movie's size is fixed at opening and needs no test.
    if (m.texture != nullptr && m.textureRenderer == renderer) return true;
    FreePictureBuffers(m);
    // IYUV keeps its planes in the order Y, U, V, as YUV420P does, so the scaler's output can be
    // uploaded as it is.
    m.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, m.width, m.height);
    if (m.texture == nullptr) return false;
    m.textureRenderer = renderer;
    return av_image_alloc(m.planes, m.pitches, m.width, m.height, AV_PIX_FMT_YUV420P, 32) >= 0;
}

// Puts the current picture on the screen, over the game's frame when it plays in a window.
void Present(Movie& m)
{
    SDL_Renderer* renderer = SdlHostRenderer();
    // Also the case before the first picture has been shown, when there is nothing to repeat.
    if (renderer == nullptr || m.texture == nullptr || m.textureRenderer != renderer) return;
    SDL_Rect target = PlaceOnOutput(m, renderer);
    if (m.fullScreen) {
        // Black fills the bars around a picture of another shape than the screen.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    } else {
        // What the back buffer holds after a present is undefined, so the game's frame is drawn
        // again under the picture each time.
        SdlHostDrawFrame();
    }
    SDL_RenderCopy(renderer, m.texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    m.presentedMs = NowMs();

    // Clicks arrive in window coordinates, which differ from output pixels on dense displays.
    int outWidth = 0, outHeight = 0, windowWidth = 0, windowHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outWidth, &outHeight);
    if (SDL_Window* window = SdlHostWindow()) SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // With an output 2560 wide and a window 1280 wide the factor is 0.5, and a picture at x = 400
    // takes clicks from x = 200.
    double fx = outWidth > 0 ? static_cast<double>(windowWidth) / outWidth : 1.0;
    double fy = outHeight > 0 ? static_cast<double>(windowHeight) / outHeight : 1.0;
    m.shown = SDL_Rect{static_cast<int>(target.x * fx), static_cast<int>(target.y * fy),
                       static_cast<int>(target.w * fx), static_cast<int>(target.h * fy)};
}

void Show(Movie& m, const AVFrame* frame)
{
    SDL_Renderer* renderer = SdlHostRenderer();
    if (renderer == nullptr || !PrepareTexture(m, renderer)) return;
    // Reuses the scaler while the input stays the same and rebuilds it if the picture size or
    // format changes within the file. The output keeps the movie's opening size, which the texture
    // has.
    m.scaler = sws_getCachedContext(m.scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    m.width, m.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m.scaler == nullptr) return;
    sws_scale(m.scaler, frame->data, frame->linesize, 0, frame->height, m.planes, m.pitches);
    SDL_UpdateYUVTexture(m.texture, nullptr, m.planes[0], m.pitches[0], m.planes[1], m.pitches[1], m.planes[2],
                         m.pitches[2]);
    Present(m);
    g_framesShown++;
}

// One turn of playback: decode ahead, drop what is late, show what is due, then test for the end.
// Movement depends on regular calls, as nothing here runs by itself.
void Service(Movie& m)
{
    if (!m.playing) return;
    MovieDecoder& d = m.decoder;
    std::deque<Picture>& pictures = d.Pictures();
    std::int64_t now = NowMs() - m.startMs;
    for (int budget = PACKETS_PER_SERVICE; budget > 0 && !d.InputEnded(); --budget) {
        // Reads until one queued picture lies beyond the clock: at 100 ms a last picture at 80
        // asks for more, one at 120 does not.
        bool needPicture = pictures.size() < MAX_QUEUED_PICTURES && (pictures.empty() || pictures.back().timeMs <= now);
        bool needSound = d.SoundDecodedMs() < now + SOUND_LEAD_MS;
        if (!needPicture && !needSound) break;
        d.Step();
    }
    // Show the latest picture that is due; late ones before it are dropped.
    while (pictures.size() > 1 && pictures[1].timeMs <= now) {
        av_frame_free(&pictures.front().frame);
        pictures.pop_front();
    }
    if (!pictures.empty() && pictures.front().timeMs <= now) {
        Show(m, pictures.front().frame);
        av_frame_free(&pictures.front().frame);
        pictures.pop_front();
    } else if (NowMs() - m.presentedMs >= REPRESENT_MS) {
        // The display redraws the game's frame when it is exposed or the palette changes.
        Present(m);
    }
    // The queue empties when the last picture appears, so EndMs gives that picture its full time
    // and lets the sound run out. Clearing playing makes this the only notice of the play.
    if (d.InputEnded() && pictures.empty() && now >= d.EndMs()) {
        m.playing = false;
        HostPostMediaNotice(true, m.id);
    }
}

void SetFullScreen(Movie& m, bool on)
{
    SDL_Window* window = SdlHostWindow();
    if (window == nullptr) return;
    if (on && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
        m.madeFullScreen = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    } else if (!on && m.madeFullScreen) {
        SDL_SetWindowFullscreen(window, 0);
        m.madeFullScreen = false;
    }
}

// The watch goes first, so no later click looks at a movie being taken apart. The window is
// restored while g_movie still knows whether it was switched.
void CloseMovieNow()
{
    if (g_movie == nullptr) return;
    SDL_DelEventWatch(WatchClicks, nullptr);
    SetFullScreen(*g_movie, false);
    FreePictureBuffers(*g_movie);
    g_movie->decoder.Close();
    g_movie.reset();
    SdlMovieClearSound();
    g_movieClicked = false;
}

int OpenMovie(const char* path)
{
    if (path == nullptr) return 0;
    // A file that does not decode is simply no movie: keep the decoders' complaints quiet.
    av_log_set_level(AV_LOG_FATAL);
    // Only one movie is open at a time, and the old one is closed even if the new file then fails.
    CloseMovieNow();
    auto movie = std::make_unique<Movie>();
    MovieDecoder& d = movie->decoder;
    // Opened without sound, so that the search for a first picture sends nothing to the mixer.
    if (!d.Open(path, false)) return 0;
    // The file counts as a movie only once a picture has come out of it.
    for (int i = 0; i < PROBE_PACKETS && d.Pictures().empty() && !d.InputEnded(); ++i) d.Step();
    if (d.Pictures().empty()) return 0;
    movie->width = d.Width();
    movie->height = d.Height();
    // The probe's decoders are not needed until PlayMovie opens the file again; the size was
    // copied out because a closed decoder reports 0.
    d.Close();
    movie->path = path;
    movie->id = SdlMediaNextDevice();
    g_movie = std::move(movie);
    g_movieClicked = false;
    SDL_AddEventWatch(WatchClicks, nullptr);
    return g_movie->id;
}

bool GetMovieSize(int device, int* width, int* height)
{
    Movie* m = FindMovie(device);
    if (m == nullptr) return false;
    *width = m->width;
    *height = m->height;
    return true;
}

bool PlaceMovie(int device, int x, int y, int surfaceWidth, int surfaceHeight)
{
    Movie* m = FindMovie(device);
    // The surface size is later a divisor, so zero is refused here.
    if (m == nullptr || surfaceWidth <= 0 || surfaceHeight <= 0) return false;
    m->x = x;
    m->y = y;
    m->surfaceWidth = surfaceWidth;
    m->surfaceHeight = surfaceHeight;
    return true;
}

bool PlayMovie(int device, bool fullScreen)
{
    Movie* m = FindMovie(device);
    if (m == nullptr) return false;
    // Removes sound still queued from an earlier play, which would otherwise be heard over the new
    // one.
    SdlMovieClearSound();
    // Every play starts from a fresh pass over the file, which also rewinds it.
    m->playing = m->decoder.Open(m->path.c_str(), SdlMediaOpenAudio());
    if (!m->playing) return false;
    m->fullScreen = fullScreen;
    SetFullScreen(*m, fullScreen);
    // The clock starts after the file is open and the window switched, so the time those take does
    // not make the first pictures late.
    m->startMs = NowMs();
    // Shows a first picture that is already due without waiting for the next service call.
    Service(*m);
    return true;
}

void ServiceMovie(int device)
{
    if (Movie* m = FindMovie(device)) Service(*m);
}

bool IsMoviePlaying(int device)
{
    Movie* m = FindMovie(device);
    return m != nullptr && m->playing;
}

// The exchange reports a click once; a wrong device leaves it waiting.
bool TakeMovieClick(int device) { return FindMovie(device) != nullptr && g_movieClicked.exchange(false); }

bool CloseMovie(int device)
{
    if (FindMovie(device) == nullptr) return false;
    CloseMovieNow();
    return true;
}

void CloseAllMovies() { CloseMovieNow(); }

// Counts new pictures over all movies since loading; repeats of the same picture are not included.
std::uint64_t FramesShown() { return g_framesShown.load(); }

}  // namespace

// The module's one entry point, with C linkage so that it can be looked up by its plain name. It
// keeps only the pointer to the host's table, which must stay valid as long as the module is used.
extern "C" __attribute__((visibility("default"))) const MovieModuleCalls* HeshuanMovieModule(const MovieHostCalls* host)
{
    // Filled by position, so the order here must match the members of MovieModuleCalls.
    static const MovieModuleCalls calls = {OpenMovie,      GetMovieSize,   PlaceMovie, PlayMovie,      ServiceMovie,
                                           IsMoviePlaying, TakeMovieClick, CloseMovie, CloseAllMovies, FramesShown};
    g_host = host;
    return &calls;
}
