/*
 * Makes short AVI and wave files with generated content. For an AVI, pictures and tone samples are
 * computed into one shared frame, go through an FFmpeg encoder and come out as packets that the
 * muxer interleaves. Open must succeed before pictures or sound are written, and Finish comes
 * last, because it drains the encoders and completes the file. The wave file is built byte by byte
 * in memory and then written in one go, using the same tone.
 */
#include "sdl/media_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <numbers>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr int SOUND_RATE = 22050;

// Appends the lowest byte first, whatever the byte order of the machine: 22050 (0x5622) in 4 bytes
// gives 22 56 00 00. With `bytes` at 2 the upper half of the value is dropped.
void PutLe(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Takes the sample's position in the whole sound, so blocks made one after another join without a
// jump in phase. A period is about 50 samples, and the peak of 8000 fits 16 bits.
std::int16_t Tone(std::int64_t sample)
{
    return static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440.0 * sample / SOUND_RATE));
}

class AviWriter {
public:
    // Also cleans up after an Open that stopped halfway: the members start as null, which the
    // FFmpeg free functions accept.
    ~AviWriter()
    {
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        if (format_ != nullptr) {
            // avformat_free_context does not close the output file, so that comes first. The
            // streams belong to format_ and go with it.
            if (format_->pb != nullptr) avio_closep(&format_->pb);
            avformat_free_context(format_);
        }
    }

    bool Open(const std::string& path, int fps, int width, int height, bool sound)
    {
        if (avformat_alloc_output_context2(&format_, nullptr, "avi", path.c_str()) < 0) return false;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (packet_ == nullptr || frame_ == nullptr || videoCodec == nullptr) return false;
        videoStream_ = avformat_new_stream(format_, nullptr);
        video_ = avcodec_alloc_context3(videoCodec);
        if (videoStream_ == nullptr || video_ == nullptr) return false;
        video_->width = width;
        video_->height = height;
        // One tick is one picture, so a picture's index can serve as its pts.
        video_->time_base = AVRational{1, fps};
        video_->framerate = AVRational{fps, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->gop_size = 5;
        video_->bit_rate = 200000;
        if (!OpenEncoder(video_, videoCodec, videoStream_)) return false;
        if (sound) {
            const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
            audioStream_ = avformat_new_stream(format_, nullptr);
            audio_ = avcodec_alloc_context3(audioCodec);
            if (audioCodec == nullptr || audioStream_ == nullptr || audio_ == nullptr) return false;
            audio_->sample_rate = SOUND_RATE;
            audio_->sample_fmt = AV_SAMPLE_FMT_S16;
            audio_->time_base = AVRational{1, SOUND_RATE};
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            av_channel_layout_copy(&audio_->ch_layout, &mono);
            if (!OpenEncoder(audio_, audioCodec, audioStream_)) return false;
        }
        if (avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        // The header describes the streams, so they must be complete by now. Writing it may change
        // their time bases, hence the rescaling in Encode.
        return avformat_write_header(format_, nullptr) >= 0;
    }

    bool WritePicture(int index)
    {
        // WriteSound fills the same frame, so its fields are cleared here. The encoder may still
        // hold the last buffer, so a new one is taken instead of overwriting it.
        av_frame_unref(frame_);
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = video_->width;
        frame_->height = video_->height;
        if (av_frame_get_buffer(frame_, 0) < 0) return false;
        for (int y = 0; y < video_->height; ++y) {
            for (int x = 0; x < video_->width; ++x) {
                // Rows are linesize bytes apart, which can be more than the width. The sum wraps
                // at 256: x 63, y 47 in picture 19 gives 262, stored as 6.
                frame_->data[0][y * frame_->linesize[0] + x] = static_cast<std::uint8_t>(x + y + index * 8);
            }
        }
        for (int plane = 1; plane <= 2; ++plane) {
            // 4:2:0 chroma planes have half the width and height, rounded up for odd sizes.
            for (int y = 0; y < (video_->height + 1) / 2; ++y) {
                for (int x = 0; x < (video_->width + 1) / 2; ++x) {
                    frame_->data[plane][y * frame_->linesize[plane] + x] =
                        static_cast<std::uint8_t>(64 * plane + index);
                }
            }
        }
        frame_->pts = index;
        return Encode(video_, videoStream_, frame_);
    }

    bool WriteSound(int samples)
    {
        if (audio_ == nullptr) return true;
        av_frame_unref(frame_);
        frame_->format = AV_SAMPLE_FMT_S16;
        frame_->nb_samples = samples;
        frame_->sample_rate = SOUND_RATE;
        av_channel_layout_copy(&frame_->ch_layout, &audio_->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0) return false;
        auto* out = reinterpret_cast<std::int16_t*>(frame_->data[0]);
        for (int i = 0; i < samples; ++i) out[i] = Tone(soundWritten_ + i);
        // The audio time base is one sample, so the pts is the count of samples written before
        // this block.
        frame_->pts = soundWritten_;
        soundWritten_ += samples;
        return Encode(audio_, audioStream_, frame_);
    }

    bool Finish()
    {
        // A null frame makes the encoder hand out the packets it still holds; they must be written
        // before the trailer.
        if (!Encode(video_, videoStream_, nullptr)) return false;
        if (audio_ != nullptr && !Encode(audio_, audioStream_, nullptr)) return false;
        return av_write_trailer(format_) == 0;
    }

private:
    bool OpenEncoder(AVCodecContext* context, const AVCodec* codec, AVStream* stream)
    {
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(context, codec, nullptr) < 0) return false;
        if (avcodec_parameters_from_context(stream->codecpar, context) < 0) return false;
        stream->time_base = context->time_base;
        return true;
    }

    bool Encode(AVCodecContext* context, AVStream* stream, const AVFrame* frame)
    {
        if (avcodec_send_frame(context, frame) < 0) return false;
        for (;;) {
            int result = avcodec_receive_packet(context, packet_);
            // EAGAIN means the encoder wants another frame, AVERROR_EOF that the flush is
            // complete. Both are success, even if no packet came out.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
            if (result < 0) return false;
            av_packet_rescale_ts(packet_, context->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // Takes over the packet's data and leaves packet_ blank for the next round.
            if (av_interleaved_write_frame(format_, packet_) < 0) return false;
        }
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::int64_t soundWritten_ = 0;
};

}  // namespace

bool WriteTestAvi(const std::string& path, int frames, int fps, int width, int height, bool sound)
{
    AviWriter writer;
    if (!writer.Open(path, fps, width, height, sound)) return false;
    for (int i = 0; i < frames; ++i) {
        // The sound for a picture's time span goes in before the picture: 2205 samples at 10 fps.
        // The division drops fractions, so 12 fps gives 1837 and slightly short sound; fps must
        // not be 0.
        if (!writer.WriteSound(SOUND_RATE / fps) || !writer.WritePicture(i)) return false;
    }
    return writer.Finish();
}

bool WriteTestWave(const std::string& path, int ms)
{
    // 300 ms gives 6615 samples. The 32-bit product holds up to 194783 ms.
    std::uint32_t samples = static_cast<std::uint32_t>(SOUND_RATE) * static_cast<std::uint32_t>(ms) / 1000;
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts the bytes after this field: 36 of header plus 2 per sample, so 13266 for 6615
    // samples.
    PutLe(out, 36 + samples * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, SOUND_RATE, 4);
    PutLe(out, SOUND_RATE * 2, 4);  // bytes per second
    PutLe(out, 2, 2);  // block align
    PutLe(out, 16, 2);  // bits
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) PutLe(out, static_cast<std::uint16_t>(Tone(i)), 2);
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}
