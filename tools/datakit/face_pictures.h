// KAODATA.HN: face n at byte 1,920 n, 64 x 80 pixels in three bit planes (drawn with the fourth
// plane set, so colours 8..15). Faces are drawn by a generator, each from its person number: the
// persons of the scenarios (0..499), the special persons (500..507) and the faces of the
// registration editor (508..649 men, 650..782 women).
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t FACE_BYTES = 1920;
constexpr uint32_t FACE_COUNT = 783;
constexpr uint32_t FACE_FILE_SIZE = FACE_BYTES * FACE_COUNT;
constexpr uint32_t FIRST_REGISTRATION_FACE = 508;
constexpr uint32_t FIRST_FEMALE_REGISTRATION_FACE = 650;

// femalePersons[n] tells whether person n (below 500) is a woman; missing entries are men.
std::vector<uint8_t> BuildFaceFile(const std::vector<bool>& femalePersons);
