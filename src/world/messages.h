// The message file and its script interpreter.
//
// A message number N names index N % 1000 of block N / 1000 of MESSAGE.HN. A message is
// byte-code: GBK text mixed with control codes that print variables, branch, call other
// messages, assign variables, set results and run actions (world/script_vocab.h). Block 0 stays
// in message memory; one further block is cached and reloaded on demand.
//
// Every read is bounded by the block that is loaded: a message that runs off its block, an
// offset outside it or a block that does not fit its region ends the run; nothing reads past
// the message memory. Output never passes the capacity the caller gave.
#pragma once

#include <cstdint>
#include <span>

#include "platform/files.h"
#include "platform/memory.h"

inline constexpr uint32_t MESSAGE_BLOCK0_CAPACITY = 2868;
inline constexpr uint32_t MESSAGE_CACHED_BLOCK_OFFSET = 2868;
inline constexpr uint32_t MESSAGE_CACHED_BLOCK_CAPACITY = MESSAGE_MEM_SIZE - MESSAGE_CACHED_BLOCK_OFFSET;
inline constexpr uint32_t MESSAGE_TEXT_SIZE = 256;
inline constexpr uint32_t MESSAGE_STACK_SIZE = 128;
inline constexpr uint32_t MESSAGE_BOTTOM_MARKER = 0xFFFF;
inline constexpr uint32_t MESSAGE_PRINT_TEXT_SIZE = 20;
inline constexpr uint32_t MESSAGE_LITERAL_DIGITS = 5;  // after a leading digit
inline constexpr uint32_t MESSAGE_PERCENT_LITERAL_DIGITS = 4;  // after '%'

// Variable counts and their first variable byte.
inline constexpr uint32_t MESSAGE_OFFICER_VARS = 20;  // bytes 1..19; slot 19 is the chains' scratch
inline constexpr uint32_t MESSAGE_OFFICER_SCRATCH = 19;
inline constexpr uint32_t MESSAGE_CITY_VARS = 10;  // bytes 20..29
inline constexpr uint32_t MESSAGE_FORCE_VARS = 10;  // bytes 30..39
inline constexpr uint32_t MESSAGE_NUMBER_VARS = 5;  // bytes 40..44
inline constexpr uint32_t MESSAGE_TEXT_VARS = 5;  // bytes 45..49
inline constexpr uint32_t MESSAGE_CALLBACKS = 5;  // bytes 50..54
inline constexpr uint32_t MESSAGE_RESULTS = 10;  // bytes 60..69
inline constexpr uint32_t MESSAGE_VAR_OFFICER = 1;
inline constexpr uint32_t MESSAGE_VAR_CITY = 20;
inline constexpr uint32_t MESSAGE_VAR_FORCE = 30;
inline constexpr uint32_t MESSAGE_VAR_NUMBER = 40;
inline constexpr uint32_t MESSAGE_VAR_TEXT = 45;
inline constexpr uint32_t MESSAGE_VAR_CALLBACK = 50;
inline constexpr uint32_t MESSAGE_VAR_RESULT = 60;
inline constexpr uint32_t MESSAGE_VAR_BUILTIN = 100;  // 100..199
inline constexpr uint32_t MESSAGE_VAR_SYSTEM = 200;  // 200..249

// Byte-code.
inline constexpr uint8_t MESSAGE_CODE_STATEMENT = 1;
inline constexpr uint8_t MESSAGE_CODE_PRINT = 2;
inline constexpr uint8_t MESSAGE_CODE_EXPRESSION = 3;
inline constexpr uint8_t MESSAGE_CODE_CONDITION = 4;
inline constexpr uint8_t MESSAGE_CODE_WORD = 5;
inline constexpr uint8_t MESSAGE_CODE_CHAIN = 6;
inline constexpr uint8_t MESSAGE_CODE_SHADE = 26;
inline constexpr uint8_t MESSAGE_CODE_ESCAPE = 27;
inline constexpr uint8_t MESSAGE_WORD_IF = 4;
inline constexpr uint8_t MESSAGE_WORD_END = 5;
inline constexpr uint8_t MESSAGE_WORD_OPEN = 6;
inline constexpr uint8_t MESSAGE_WORD_CLOSE = 7;
inline constexpr uint8_t MESSAGE_WORD_ELSE = 8;
inline constexpr uint8_t MESSAGE_WORD_ELSEIF = 9;

enum class MessageWord : uint8_t { NONE, IF, END, OPEN, CLOSE, ELSE, ELSEIF };

using MessageCallback = uint32_t (*)(uint32_t slot);

struct MessageEngine {
    uint32_t currentBlock;  // block in the cached region (0: none, or block 0 is meant)
    uint32_t readPosition;  // offset into message memory
    bool readingCachedBlock;  // the read position lies in the cached block, not in block 0
    char* outputBuffer;
    uint32_t outputCapacity;  // bytes of the buffer, the NUL included
    uint32_t outputLimit;  // capacity - 2: room for a trail byte and the NUL
    uint32_t outputPosition;  // offset of the next output byte
    uint32_t outputCount;  // bytes written in this run
    bool endFlag;
    bool outputFull;
    bool pendingTrail;  // the last byte written was a GBK lead byte
    bool lookahead;
    uint32_t branchDepth;
    uint32_t valueStack[MESSAGE_STACK_SIZE];
    uint32_t stackCount;
    uint32_t block0Size;  // bytes loaded at offset 0
    uint32_t cachedBlockSize;  // bytes loaded at MESSAGE_CACHED_BLOCK_OFFSET
    uint32_t nesting;  // operand and nested-message depth of the current evaluation
    uint32_t jumps;  // jumps and nested messages since the run began
    bool limitReached;  // a limit of nesting or jumps ended the run: every nested level ends too
    // The region the read position lies in, bounded by its loaded block; set whenever the
    // position moves to another region or a block is loaded, so that a byte is read with one
    // comparison. No message memory: an empty region.
    const uint8_t* readData;
    uint32_t readStart;
    uint32_t readSize;
};

extern MessageEngine g_messageEngine;
extern char g_messageText[MESSAGE_TEXT_SIZE];
extern uint32_t g_messageOfficerVars[MESSAGE_OFFICER_VARS];
extern uint32_t g_messageCityVars[MESSAGE_CITY_VARS];
extern uint32_t g_messageForceVars[MESSAGE_FORCE_VARS];
extern uint32_t g_messageNumberVars[MESSAGE_NUMBER_VARS];
extern const char* g_messageTextVars[MESSAGE_TEXT_VARS];
extern MessageCallback g_messageCallbacks[MESSAGE_CALLBACKS];
extern uint32_t g_messageResults[MESSAGE_RESULTS];

// MESSAGE.HN, a compressed pack whose entry b is block b; opened by the start-up (whole, into
// memory). A block that cannot be read is reported once on stderr and reads as empty.
extern DataFile g_messageArchive;

// Where blocks come from. The default reads them from g_messageArchive; tests, tools and the
// fuzz target hand over blocks in memory. A reader copies block b into dest and returns
// its size, or -1 when the block is missing or larger than capacity.
using MessageBlockReader = int32_t (*)(uint32_t block, uint8_t* dest, uint32_t capacity);
void SetMessageBlockReader(MessageBlockReader reader);  // nullptr: the message file

// Entry points. Each non-empty span is copied into its variables (at most as many entries as
// the variables hold); everything else keeps its value. The text lies in the output buffer
// until the next message is formatted.
const char* FormatMessageWithArgs(uint32_t number, std::span<const uint32_t> officers,
                                  std::span<const uint32_t> cities = {}, std::span<const uint32_t> forces = {},
                                  std::span<const char* const> texts = {}, std::span<const uint32_t> numbers = {},
                                  std::span<const MessageCallback> callbacks = {});
const char* FormatMessageOfficersCities(uint32_t number, std::span<const uint32_t> officers,
                                        std::span<const uint32_t> cities);
const char* FormatMessageOfficers(uint32_t number, std::span<const uint32_t> officers);
const char* FormatMessageText(uint32_t number);
const char* FormatMessageTwoOfficers(uint32_t number, uint32_t a, uint32_t b);
template <typename... Ids>
const char* FormatMessageOfficerArgs(uint32_t number, uint32_t officer, Ids... more)
{
    const uint32_t officers[] = {officer, static_cast<uint32_t>(more)...};
    return FormatMessageOfficers(number, officers);
}

uint32_t RunMessageScript(uint32_t number);
template <typename... Ids>
uint32_t RunMessageScriptOfficerArgs(uint32_t number, uint32_t officer, Ids... more)
{
    FormatMessageOfficerArgs(number, officer, more...);
    return g_messageResults[0];
}
uint32_t GetMessageResult(uint32_t index);  // 0 for an index outside 0..9

// Selects the output buffer and its capacity (the NUL included); nullptr selects the default
// g_messageText. A caller that formats a long text selects its own buffer and restores the
// default afterwards.
void SetMessageOutputBuffer(char* buffer, uint32_t capacity);

// Loads block 0, forgets the cached block, selects the default buffer and empties the value
// stack. Variables keep their values (ResetMessageVariables clears them), and so do the
// script windows and the remembered music (ResetScriptVocab).
void ResetMessageEngine();
void ResetMessageVariables();

// Internals, also used by the script vocabulary.
struct MessagePrintText {
    char text[MESSAGE_PRINT_TEXT_SIZE];
    bool produced;
};
bool LocateMessage(uint32_t number);
bool LoadMessageBlock(uint32_t block);
void RunMessageCode();
// Bounds the reads by the block the read position lies in (see MessageEngine::readData).
void SelectMessageReadRegion();
// The next byte without taking it; -1 past the block. The scripts read every byte through here.
inline int PeekMessageByte()
{
    const MessageEngine& e = g_messageEngine;
    if (e.readPosition - e.readStart >= e.readSize) return -1;  // before the start wraps round
    return e.readData[e.readPosition];
}
void EndMessageRun();
// -1 past the loaded block (the run then ends).
inline int ReadMessageByte()
{
    const int c = PeekMessageByte();
    if (c < 0) {
        EndMessageRun();
        return -1;
    }
    g_messageEngine.readPosition++;
    return c;
}
bool SkipMessageByteIf(int c);  // takes the next byte when it is c
void StepBackMessage(uint32_t count);
uint32_t ReadMessageNumber16();  // a u16, low byte first
MessageWord ReadMessageBlockWord();
uint32_t ReadMessageOperand(MessagePrintText* text);
uint32_t EvaluateMessageExpression(MessagePrintText* text);
bool EvaluateMessageCondition();
bool EvaluateMessageConditionChain();
const char* FormatNestedMessage();
void SetMessagePrintText(MessagePrintText* text, const char* source);  // bounded, whole characters
void WriteMessageText(const char* text);
