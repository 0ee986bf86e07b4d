#include "yearly_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "datakit/message_asm.h"
#include "platform/gbk.h"
#include "world/messages.h"
#include "world/script_vocab.h"

RecordingPresenter::RecordingPresenter() { SetEventPresenter(this); }
RecordingPresenter::~RecordingPresenter() { SetEventPresenter(nullptr); }

void RecordingPresenter::Add(const char* kind, u32 message, u32 officer, const char* text)
{
    calls.push_back({kind, message, officer, text != nullptr ? GbkToUtf8(text) : ""});
}

void RecordingPresenter::Notice(u32 message, const char* text, u32, u32, bool confirm)
{
    Add(confirm ? "ok" : "notice", message, 0xFFFF, text);
}

bool RecordingPresenter::Ask(u32 message, const char* text)
{
    Add("ask", message, 0xFFFF, text);
    if (answers.empty()) {
        return false;
    }
    bool a = answers.front();
    answers.pop_front();
    return a;
}

u32 RecordingPresenter::Menu(u32 count, const char* const* entries)
{
    Add("menu", count, 0xFFFF, count > 0 ? entries[0] : "");
    if (menuPicks.empty()) {
        return 0xFFFF;
    }
    u32 p = menuPicks.front();
    menuPicks.pop_front();
    return p;
}

void RecordingPresenter::Say(u32 officer, u32 message, const char* text) { Add("say", message, officer, text); }
void RecordingPresenter::SayAt(u32 position, u32 officer, u32 message, const char* text)
{
    Add("say", message, officer, text);
    calls.back().position = position;
}
void RecordingPresenter::OpenSpeech(u32 officer, u32 message, const char* text)
{
    Add("speech", message, officer, text);
}
void RecordingPresenter::SpeechLine(u32 message, const char* text) { Add("line", message, 0xFFFF, text); }

u32 RecordingPresenter::PickOfficer(u32* officers, u32 message, const char* title)
{
    Add("pick", message, 0xFFFF, title);
    lastPickList.clear();
    for (u32 i = 0; officers[i] != 0xFFFF; ++i) {
        lastPickList.push_back(officers[i]);
    }
    return pick;
}

void RecordingPresenter::Picture(u32 picture, const char* text, u32, bool confirm)
{
    Add(confirm ? "picture-ok" : "picture", picture, 0xFFFF, text);
}

void RecordingPresenter::Music(u32 music, bool) { Add("music", music, 0xFFFF, nullptr); }

bool RecordingPresenter::Showed(u32 message) const
{
    return std::any_of(calls.begin(), calls.end(), [&](const PresentedCall& c) { return c.message == message; });
}

u32 RecordingPresenter::CountOf(const std::string& kind) const
{
    return static_cast<u32>(
        std::count_if(calls.begin(), calls.end(), [&](const PresentedCall& c) { return c.kind == kind; }));
}

namespace {
std::map<u32, std::string> g_sources;
std::map<u32, std::vector<u8>> g_blocks;

int32_t ReadBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) {
        return block == 0 ? 0 : -1;
    }
    if (it->second.size() > capacity) {
        return -1;
    }
    std::copy(it->second.begin(), it->second.end(), dest);
    return static_cast<int32_t>(it->second.size());
}
}  // namespace

ScriptBlocks::ScriptBlocks()
{
    g_sources.clear();
    g_blocks.clear();
    SetMessageBlockReader(ReadBlock);
    ResetMessageVariables();
    ResetScriptVocab();
    ResetMessageEngine();
}

ScriptBlocks::~ScriptBlocks()
{
    ResetScriptVocab();
    SetMessageBlockReader(nullptr);
    ResetMessageEngine();
    g_sources.clear();
    g_blocks.clear();
}

void ScriptBlocks::Clear()
{
    g_sources.clear();
    g_blocks.clear();
    ResetMessageEngine();
}

void ScriptBlocks::Add(std::string_view source)
{
    size_t at = source.find('@');
    u32 block =
        at == std::string_view::npos ? 0 : static_cast<u32>(std::stoul(std::string(source.substr(at + 1)))) / 1000;
    g_sources[block] += std::string(source) + "\n";
    std::vector<u8> bytes;
    std::vector<std::string> errors;
    bool ok = AssembleMessageBlock(g_sources[block], block, true, &bytes, &errors);
    std::string all;
    for (const std::string& e : errors) {
        all += e + "\n";
    }
    ASSERT_TRUE(ok) << all;
    g_blocks[block] = bytes;
    ResetMessageEngine();
}
