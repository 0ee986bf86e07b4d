#include "datakit/face_pictures.h"

#include "datakit/picture_writer.h"
#include "datakit/raster.h"

namespace {

// Colours 0..7 of the three planes; the drawing adds 8 (dark, navy, rust, amber, green, slate,
// peach, white).
constexpr uint8_t DARK = 0, NAVY = 1, RUST = 2, AMBER = 3, GREEN = 4, SLATE = 5, SKIN = 6, WHITE = 7;

enum class Headwear { TOPKNOT, CAP, HELMET, CROWN, BUNS, VEIL, NONE };

struct FaceLook {
    bool female = false;
    Headwear headwear = Headwear::TOPKNOT;
    bool beard = false;
    uint8_t robe = NAVY;
    uint8_t background = SLATE;
};

FaceLook LookFor(uint32_t n, const std::vector<bool>& femalePersons) {
    uint32_t h = HashCoords(static_cast<int32_t>(n), 0, 0xFACE0000u);
    FaceLook look;
    if (n < 500) {
        look.female = n < femalePersons.size() && femalePersons[n];
    } else if (n >= FIRST_REGISTRATION_FACE) {
        look.female = n >= FIRST_FEMALE_REGISTRATION_FACE;
    } else {
        // 500 the emperor, 501 a lady, 502..505 the people, 506 an envoy, 507 a soldier.
        static const Headwear SPECIAL[8] = {Headwear::CROWN, Headwear::VEIL, Headwear::NONE, Headwear::CAP,
                                            Headwear::NONE,  Headwear::CAP,  Headwear::CAP,  Headwear::HELMET};
        look.headwear = SPECIAL[n - 500];
        look.female = n == 501;
        look.beard = n == 500 || n == 503 || n == 506;
        look.robe = n == 500 ? AMBER : (n == 507 ? DARK : GREEN);
        look.background = n == 500 ? RUST : SLATE;
        return look;
    }
    static const uint8_t ROBES[4] = {NAVY, RUST, GREEN, DARK};
    look.robe = ROBES[h % 4];
    look.background = (h >> 4) % 3 == 0 ? GREEN : SLATE;
    if (look.female) {
        look.headwear = (h >> 8) % 2 ? Headwear::BUNS : Headwear::VEIL;
    } else {
        static const Headwear MEN[4] = {Headwear::TOPKNOT, Headwear::CAP, Headwear::HELMET, Headwear::TOPKNOT};
        look.headwear = MEN[(h >> 8) % 4];
        look.beard = (h >> 12) % 3 != 0;
    }
    return look;
}

Raster DrawFace(uint32_t n, const FaceLook& look) {
    Raster r(64, 80, look.background);
    uint32_t h = HashCoords(static_cast<int32_t>(n), 1, 0xFACE0000u);
    int faceW = 16 + static_cast<int>(h % 4), faceH = 21 + static_cast<int>((h >> 2) % 4);
    int cx = 32, cy = 40;
    // Shoulders and robe with its collar.
    r.FillEllipse(cx, 84, 30, 20, look.robe);
    r.FillTriangle(cx - 8, 66, cx + 8, 66, cx, 78, SKIN);
    r.Line(cx - 9, 64, cx, 79, WHITE);
    r.Line(cx + 9, 64, cx, 79, WHITE);
    r.FillRect(cx - 5, cy + faceH - 6, 10, 10, SKIN);  // neck
    if (look.headwear == Headwear::VEIL) r.FillEllipse(cx, cy + 4, faceW + 8, faceH + 10, look.female ? DARK : NAVY);
    r.FillEllipse(cx, cy, faceW, faceH, SKIN);
    // Hair and headwear.
    switch (look.headwear) {
        case Headwear::TOPKNOT:
            r.FillEllipse(cx, cy - faceH + 6, faceW, 9, DARK);
            r.FillEllipse(cx, cy - faceH - 3, 5, 5, DARK);
            break;
        case Headwear::CAP:
            r.FillEllipse(cx, cy - faceH + 6, faceW, 9, DARK);
            r.FillRect(cx - faceW + 2, cy - faceH - 6, 2 * faceW - 4, 10, DARK);
            r.FillRect(cx - faceW - 4, cy - faceH + 2, 2 * faceW + 8, 2, DARK);
            break;
        case Headwear::HELMET:
            r.FillEllipse(cx, cy - faceH + 8, faceW + 3, 12, SLATE);
            r.FillRect(cx - 1, cy - faceH - 10, 3, 8, RUST);
            r.FillRect(cx - faceW - 3, cy - faceH + 8, 2 * faceW + 6, 3, WHITE);
            break;
        case Headwear::CROWN:
            r.FillEllipse(cx, cy - faceH + 6, faceW, 9, DARK);
            r.FillRect(cx - faceW, cy - faceH - 8, 2 * faceW, 8, AMBER);
            for (int i = -faceW; i < faceW; i += 4) r.FillRect(cx + i, cy - faceH - 12, 2, 4, AMBER);
            break;
        case Headwear::BUNS:
            r.FillEllipse(cx, cy - faceH + 7, faceW + 1, 10, DARK);
            r.FillEllipse(cx - faceW + 2, cy - faceH, 6, 6, DARK);
            r.FillEllipse(cx + faceW - 2, cy - faceH, 6, 6, DARK);
            r.FillRect(cx - 3, cy - faceH - 4, 6, 2, AMBER);
            break;
        case Headwear::VEIL:
            r.FillEllipse(cx, cy - faceH + 7, faceW + 1, 9, DARK);
            break;
        case Headwear::NONE:
            r.FillEllipse(cx, cy - faceH + 5, faceW - 2, 7, DARK);
            break;
    }
    // Brows, eyes, nose, mouth.
    int eyeY = cy - 3 + static_cast<int>((h >> 4) % 3), eyeDx = 7 + static_cast<int>((h >> 6) % 2);
    r.FillRect(cx - eyeDx - 3, eyeY - 4, 6, 1, DARK);
    r.FillRect(cx + eyeDx - 2, eyeY - 4, 6, 1, DARK);
    r.FillRect(cx - eyeDx - 2, eyeY, 4, 2, DARK);
    r.FillRect(cx + eyeDx - 1, eyeY, 4, 2, DARK);
    r.Set(cx - eyeDx - 1, eyeY, WHITE);
    r.Set(cx + eyeDx, eyeY, WHITE);
    r.Line(cx, eyeY + 2, cx - 1, eyeY + 7, RUST);
    int mouthY = cy + faceH / 2 + 2;
    r.FillRect(cx - 4, mouthY, 8, 1, look.female ? RUST : DARK);
    if (look.beard) {
        r.FillTriangle(cx - 6, mouthY + 2, cx + 6, mouthY + 2, cx, mouthY + 12 + static_cast<int>((h >> 9) % 6), DARK);
        r.FillRect(cx - 8, mouthY - 2, 5, 1, DARK);
        r.FillRect(cx + 3, mouthY - 2, 5, 1, DARK);
    }
    return r;
}

}  // namespace

std::vector<uint8_t> BuildFaceFile(const std::vector<bool>& femalePersons) {
    std::vector<uint8_t> out;
    out.reserve(FACE_FILE_SIZE);
    for (uint32_t n = 0; n < FACE_COUNT; ++n) {
        Raster face = DrawFace(n, LookFor(n, femalePersons));
        std::vector<uint8_t> planes = EncodePlanarImage(face.Pixels(), 64, 80, 3);
        out.insert(out.end(), planes.begin(), planes.end());
    }
    return out;
}
