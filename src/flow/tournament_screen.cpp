/*
 * Turns the progress bits of a tournament bracket into a picture and shows it in a window.
 * ShowTournamentBracket reads the picture file anew on each call, opens the window and calls
 * PaintTournamentBracket, which lays the pieces chosen by LitBracketPieces over the background and
 * writes the names on top. The offsets and places in the tables must agree with the layout of that
 * file.
 */
#include "flow/tournament_screen.h"

#include <cstdio>

#include "flow/startup.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "toolkit/modal.h"
#include "toolkit/view.h"
#include "world/forces.h"
#include "world/ids.h"
#include "world/officers.h"

namespace {

constexpr const char* BRACKET_FILE = "A:BUDOUKAI.HN";
constexpr u32 HORIZONTAL_AT[3] = {51168, 51360, 51520};  // 48, 40 and 24 wide
constexpr u32 JOIN_AT[3][2] = {{51616, 51712}, {51808, 51968}, {52128, 52416}};  // upper, lower
constexpr i32 COLUMN_X[4] = {80, 136, 184, 232};
constexpr i32 COLUMN_W[4] = {48, 40, 40, 24};
constexpr u32 COLUMN_PIECE[4] = {0, 1, 1, 2};
constexpr i32 COLUMN_FIRST_Y[4] = {0, 16, 48, 112};
constexpr i32 JOIN_H[3] = {24, 40, 72};
constexpr i32 JOIN_FIRST_Y[3] = {0, 16, 48};
constexpr i32 LINES_TOP = 52;
constexpr u32 IN_COLOUR = 15;
constexpr u32 OUT_COLOUR = 0;

// Whether any of the `count` slots from `first` has progress bit `bit`.
bool GroupHas(const TournamentBracket& b, u32 first, u32 count, u32 bit)
{
    for (u32 i = first; i < first + count; ++i)
        if (b.progress[i] & (1u << bit)) return true;
    return false;
}

}  // namespace

std::vector<BracketPiece> LitBracketPieces(const TournamentBracket& b)
{
    std::vector<BracketPiece> pieces;
    // Column c has a line for each group of 2^c slots, lit when one of the group won the bout that
    // leads there; columns 0 and 1 both look at the first round's win. Win bits outlast a later
    // defeat, so the path of a beaten fighter stays lit. Group 2 of column 1 lies at y = 52 + 16 +
    // 2 * 64 = 196.
    for (u32 c = 0; c < 4; ++c) {
        const u32 size = 1u << c;
        for (u32 j = 0; j < TOURNAMENT_SLOTS / size; ++j) {
            if (!GroupHas(b, j * size, size, c < 1 ? 1 : c)) continue;
            pieces.push_back({HORIZONTAL_AT[COLUMN_PIECE[c]], COLUMN_X[c],
                              LINES_TOP + COLUMN_FIRST_Y[c] + static_cast<i32>(j) * (32 << c), COLUMN_W[c], 8});
        }
    }
    // A join ties two neighbouring groups to the next column, and the side the winner came from is
    // lit. For l = 0 and n = 1 the upper piece starts at y = 116 and the lower at 132; being 24
    // high, they share the 8 rows where the next line begins.
    for (u32 l = 0; l < 3; ++l) {
        const u32 size = 1u << l;
        for (u32 n = 0; n < TOURNAMENT_SLOTS / (2 * size); ++n) {
            const i32 y = LINES_TOP + JOIN_FIRST_Y[l] + static_cast<i32>(n) * 2 * (32 << l);
            const i32 x = 128 + 48 * static_cast<i32>(l);
            if (GroupHas(b, 2 * n * size, size, l + 1)) pieces.push_back({JOIN_AT[l][0], x, y, 8, JOIN_H[l]});
            if (GroupHas(b, (2 * n + 1) * size, size, l + 1))
                pieces.push_back({JOIN_AT[l][1], x, y + (16 << l), 8, JOIN_H[l]});
        }
    }
    return pieces;
}

bool ReadBracketPicture(std::vector<u8>* out, std::string* problem)
{
    DataFile file;
    if (!OpenGameDataFile(&file, BRACKET_FILE, FILE_MODE_READ)) {
        *problem = "BUDOUKAI.HN: missing";
        return false;
    }
    const i32 size = GetDataFileSize(&file);
    out->assign(BRACKET_FILE_BYTES, 0);
    // A wrong size skips the read, and a short read fails as well, so true means that the offsets
    // in the tables lie within `out`.
    const bool ok = size == static_cast<i32>(BRACKET_FILE_BYTES) &&
                    ReadDataFileAt(&file, 0, out->data(), BRACKET_FILE_BYTES) == BRACKET_FILE_BYTES;
    CloseDataFile(&file);
    if (!ok)
        *problem = "BUDOUKAI.HN: " + std::to_string(size) + " bytes, " + std::to_string(BRACKET_FILE_BYTES) + " needed";
    return ok;
}

void PaintTournamentBracket(Canvas& canvas, const std::vector<u8>& picture, const TournamentBracket& b)
{
    ScopedDraw section;
    canvas.PutCanvasImage(0, 0, BRACKET_WIDTH, BRACKET_HEIGHT, DRAW_MODE_COPY, picture.data());
    for (const BracketPiece& p : LitBracketPieces(b))
        canvas.PutCanvasImage(p.x, p.y, p.w, p.h, DRAW_MODE_TRANSPARENT, picture.data() + p.at);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    for (u32 i = 0; i < TOURNAMENT_SLOTS; ++i) {
        canvas.SetCanvasTextColour(static_cast<int>((b.progress[i] & 1) ? IN_COLOUR : OUT_COLOUR));
        canvas.PrintCanvasFormatAt(16, 48 + 32 * static_cast<i32>(i), "%8s", GetOfficerName(b.slots[i]));
    }
    if (b.champion != NO_OFFICER) {
        canvas.SetCanvasTextColour(static_cast<int>(IN_COLOUR));
        canvas.PrintCanvasFormatAt(256, 160, "%-8s", GetOfficerName(b.champion));
    }
}

void ShowTournamentBracket(const TournamentBracket& b)
{
    std::vector<u8> picture;
    std::string problem;
    if (!ReadBracketPicture(&picture, &problem)) {
        std::fprintf(stderr, "heshuan: %s\n", problem.c_str());
        StopOnBadDataFile(BRACKET_FILE, DataFileFault::Damaged);
    }
    PanelWindow window;
    // Dividing by 16 and multiplying by 8 halves the free width and rounds it down to a multiple
    // of 8. On a screen 640 wide, 312 / 16 * 8 gives 152 instead of 156.
    OpenPanelWindow(&window, (g_screenRect.size.x - BRACKET_WIDTH) / 16 * 8, (g_screenRect.size.y - BRACKET_HEIGHT) / 2,
                    BRACKET_WIDTH, BRACKET_HEIGHT, 0, 0);
    PaintTournamentBracket(window.canvas, picture, b);
    bool persons = false;
    for (u32 slot : b.slots) persons = persons || (slot != NO_OFFICER && IsPlayerForce(GetOfficerForce(slot)));
    if (persons) {
        WaitForClickOrKey();
    } else {
        WaitMessagePause(2);
    }
    window.Close();
}
