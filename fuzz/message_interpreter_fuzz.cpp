// Random byte-code through the message interpreter. The input is split into block 0 and two
// cached blocks (each with a count and offsets of its own), and several messages of each are
// run with variables, callbacks and a small caller buffer, on a screen where the scripts' boxes
// and windows open and every question is answered. Each text is also used as a format with
// fewer typed arguments than it may ask for, as the typed formatters do. Every block the
// disassembler can print must assemble, and print the same again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datakit/message_asm.h"
#include "fuzz_host.h"
#include "platform/format.h"
#include "world/game_state.h"
#include "world/id_faults.h"
#include "world/messages.h"
#include "world/script_vocab.h"
#include "world/world.h"

namespace {

std::vector<uint8_t> g_blocks[3];
BoxAnswerer g_answerer;

int32_t ReadFuzzBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    if (block >= 3 || g_blocks[block].size() > capacity) return -1;
    if (!g_blocks[block].empty()) std::memcpy(dest, g_blocks[block].data(), g_blocks[block].size());
    return static_cast<int32_t>(g_blocks[block].size());
}

uint32_t Callback(uint32_t slot) { return slot * 7 + 1; }

void CheckRoundTrip(uint32_t block)
{
    const std::vector<uint8_t>& bytes = g_blocks[block];
    std::string text;
    std::string error;
    if (!DisassembleMessageBlock(bytes.data(), bytes.size(), block, &text, &error)) return;
    std::vector<uint8_t> again;
    std::vector<std::string> errors;
    if (!AssembleMessageBlock(text, block, false, &again, &errors)) __builtin_trap();
    std::string second;
    if (!DisassembleMessageBlock(again.data(), again.size(), block, &second, &error) || second != text)
        __builtin_trap();
}

// The vocabulary must never hand the world an id outside its tables.
void TrapIdFault(const char*, u32) { __builtin_trap(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzScreen(640, 480);
    BuildMessageBox();
    g_answerer.Start();
    ResetWorld();
    SetMessageSpeed(0);  // no pauses
    SetWorldIdFaultHandler(TrapIdFault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    QuietWatchdog();
    g_answerer.SetAnswers(data[0] * 0x01010101u ^ data[1]);
    size_t first = data[0] % (size - 1);
    size_t second = first + (size - 1 - first) * data[1] / 256;
    g_blocks[0].assign(data + 2, data + 2 + first);
    g_blocks[1].assign(data + 2 + first, data + 2 + second);
    g_blocks[2].assign(data + 2 + second, data + size);
    if (g_blocks[0].size() > MESSAGE_BLOCK0_CAPACITY) g_blocks[0].resize(MESSAGE_BLOCK0_CAPACITY);

    SetMessageBlockReader(ReadFuzzBlock);
    ResetMessageVariables();
    ResetScriptVocab();
    ResetMessageEngine();
    const uint32_t officers[] = {1, 2, 400, 0xFFFF};
    const uint32_t cities[] = {1, 47, 255};
    const uint32_t forces[] = {1, 21, 255};
    const char* const texts[] = {"abc", "\xba\xba\xba\xba\xba\xba\xba\xba\xba\xba\xba", nullptr};
    const uint32_t numbers[] = {0, 4294967295u, 12345};
    const MessageCallback callbacks[] = {Callback, nullptr, Callback};
    char small[9];
    for (uint32_t number : {0u, 1u, 2u, 1000u, 1001u, 1005u, 2000u, 2003u}) {
        const char* text = FormatMessageWithArgs(number, officers, cities, forces, texts, numbers, callbacks);
        if (std::strlen(text) >= MESSAGE_TEXT_SIZE) __builtin_trap();
        char format[MESSAGE_TEXT_SIZE];
        std::strcpy(format, text);
        char typed[MESSAGE_TEXT_SIZE];
        const FormatArg one[] = {FormatArg(12345u)};
        for (FormatArgList args : {FormatArgList(), FormatArgList(one)}) {
            FormatStringBounded(typed, sizeof typed, format, args);
            if (std::memchr(typed, '\0', sizeof typed) == nullptr) __builtin_trap();
        }
        SetMessageOutputBuffer(small, sizeof small);
        RunMessageScript(number);
        if (std::memchr(small, '\0', sizeof small) == nullptr) __builtin_trap();
        SetMessageOutputBuffer(nullptr, 0);
    }
    for (uint32_t block = 0; block < 3; ++block) CheckRoundTrip(block);
    ResetScriptVocab();
    return 0;
}
