// Faces of the free data set and the writer of KAODATA.HN.
//
// A face is 64 x 80 pixels in colour numbers 0..7 (three planes); the game draws them as the
// bright colours 8..15 (8 ink, 9 blue, 10 red, 11 tan, 12 green, 13 slate, 14 skin, 15 white),
// or the dim ones 0..7 for a face that cannot be chosen. Every face is drawn by a generator from
// its person number: head shape, eyes, brows, mouth, hair, beard, headgear and clothing vary;
// women, elders, warriors, officials and the special persons have their own features. A person
// of the scenarios is drawn as he is: his age, sex and abilities choose the look (a fierce
// warrior in armour, an old scholar with a long beard), and kin share the shape of the face.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/sketch.h"

constexpr int FACE_PICTURE_WIDTH = 64;
constexpr int FACE_PICTURE_HEIGHT = 80;
constexpr uint32_t FACE_RECORD_BYTES = 1920;
// Faces in the free file: the persons below 500, the special persons 500..507 and the faces of
// the registration editor 508..782.
constexpr uint32_t FREE_FACE_COUNT = 783;
constexpr uint32_t FIRST_SPECIAL_FACE = 500;
constexpr uint32_t FIRST_REGISTRATION_FACE = 508;

enum class Headgear { NONE, TOPKNOT, CLOTH_CAP, OFFICIAL_HAT, HELMET, HEADBAND, CROWN, HOOD, HAIR_BUNS, HAIR_PILED };
enum class Beard { NONE, MOUSTACHE, GOATEE, SHORT, LONG, STUBBLE };

// What a face looks like, in colour numbers 0..7.
struct FaceLook {
    bool female = false;
    int age = 1;  // 0 young, 1 grown, 2 old
    int headWidth = 14, headHeight = 18;  // half sizes
    int brow = 0;  // 0 level, 1 fierce, 2 raised
    int eyes = 0;  // 0 plain, 1 narrow, 2 wide
    int mouth = 0;  // 0 line, 1 smile, 2 stern
    int eyeGap = 6;  // from the centre line to each eye
    int foreheadShift = 0;  // rows the hairline sits lower
    Headgear headgear = Headgear::TOPKNOT;
    Beard beard = Beard::NONE;
    uint8_t background = 5;
    uint8_t hair = 0;
    uint8_t robe = 1;
    uint8_t trim = 7;
    uint8_t hat = 0;
    bool armour = false;
    bool scar = false;
};

// What a person's face is drawn from.
struct FacePerson {
    bool known = false;  // false: the face follows its number alone
    bool female = false;
    int age = 30;  // years, when he first comes into play
    int war = 50, intelligence = 50, politics = 50, charisma = 50;
    uint32_t kin = 0;  // blood-relation group, 0 for none
};

// persons[n] describes person n (below 500); missing or unknown entries are men drawn from the
// face number. The registration faces and the special persons have their own rules.
bool IsFemaleFace(uint32_t face, const std::vector<FacePerson>& persons);
FaceLook ChooseFaceLook(uint32_t face, const std::vector<FacePerson>& persons);
Sketch DrawFacePicture(const FaceLook& look);

// One face as its 1,920-byte record; the whole file, face n at n x 1,920.
std::vector<uint8_t> EncodeFaceRecord(const Sketch& face);
std::vector<uint8_t> EncodeFaceFile(const std::vector<Sketch>& faces);
std::vector<uint8_t> BuildFaceFile(const std::vector<FacePerson>& persons);
