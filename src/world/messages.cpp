/*
 * Interprets messages stored as text mixed with control codes and writes the result into one
 * output buffer. A message number selects a block and an entry in that block's offset table; the
 * main loop then copies ordinary characters and hands bytes below 32 to the control code handlers,
 * which print values, assign variables, branch, call and jump. Reading place, value stack, limits
 * and output position live in g_messageEngine, so runs share them and a nested run has to put back
 * what its caller needs. ResetMessageEngine must come first, because it sets the output buffer and
 * loads block 0.
 */
#include "world/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/pack.h"
#include "platform/support.h"
#include "world/script_vocab.h"

DataFile g_messageArchive;
MessageEngine g_messageEngine;
char g_messageText[MESSAGE_TEXT_SIZE];
// The argument tables outlive a run: formatting overwrites just the leading entries it is given,
// so a later message can still read values left by an earlier one.
uint32_t g_messageOfficerVars[MESSAGE_OFFICER_VARS];
uint32_t g_messageCityVars[MESSAGE_CITY_VARS];
uint32_t g_messageForceVars[MESSAGE_FORCE_VARS];
uint32_t g_messageNumberVars[MESSAGE_NUMBER_VARS];
const char* g_messageTextVars[MESSAGE_TEXT_VARS];
MessageCallback g_messageCallbacks[MESSAGE_CALLBACKS];
// Slot 0 receives the value of an 'R' statement; 'M' statements can store into each slot.
uint32_t g_messageResults[MESSAGE_RESULTS];

namespace {

// Operands, built-in arguments and nested messages recurse; a hostile message could nest them
// until the native stack runs out, so deeper nesting ends the run (all of it, not only the
// innermost message).
constexpr uint32_t MAX_NESTING = 64;
// Jumps are the one way back in a message without the stack; a message that jumps to itself
// would never end, so a run ends after this many. Nested messages count too: a message that
// nests itself twice would otherwise run 2^MAX_NESTING times inside the depth limit.
constexpr uint32_t MAX_JUMPS = 4096;

// Unlike EndMessageRun, this also sets limitReached. FormatNestedMessage clears endFlag before its
// caller goes on, and limitReached is what makes it raise the flag again, so that every enclosing
// run stops too.
void EndRunAtLimit()
{
    g_messageEngine.limitReached = true;
    g_messageEngine.endFlag = true;
}

// While this is null, blocks come from ReadMessageFileBlock.
MessageBlockReader s_blockReader = nullptr;
uint64_t s_reportedBlocks = 0;  // blocks already reported as unreadable

// The pack keeps no entry count where the reader looks; its directory ends where the first
// entry's stream starts.
uint32_t MessageFileBlockCount()
{
    // These four bytes follow the first eight of the first directory entry and hold where its
    // stream starts.
    uint8_t offset[4];
    if (ReadDataFileAt(&g_messageArchive, PACK_DIRECTORY_OFFSET + 8, offset, 4) != 4) return 0;
    // The offset is big-endian: bytes 00 00 01 20 give 288.
    uint32_t start = static_cast<uint32_t>(offset[0]) << 24 | static_cast<uint32_t>(offset[1]) << 16 |
                     static_cast<uint32_t>(offset[2]) << 8 | offset[3];
    // A start at or before the directory would wrap the unsigned subtraction into a huge count, so
    // it counts as no blocks at all.
    return start > PACK_DIRECTORY_OFFSET ? (start - PACK_DIRECTORY_OFFSET) / PACK_DIRECTORY_ENTRY_SIZE : 0;
}

// Returns the number of bytes read, or -1. A read of 0 bytes counts as a failure, so an empty
// block is never reported as loaded.
int32_t ReadMessageFileBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    uint32_t size = 0;
    if (block < MessageFileBlockCount()) size = ReadPackEntry(&g_messageArchive, block, dest, capacity);
    if (size != 0) return static_cast<int32_t>(size);
    // One bit per block keeps a script that retries a bad block from flooding stderr. The mask has
    // 64 bits and a wider shift would be undefined, so blocks from 64 on fail without a report.
    if (block < 64 && (s_reportedBlocks & (uint64_t{1} << block)) == 0) {
        s_reportedBlocks |= uint64_t{1} << block;
        std::fprintf(stderr, "heshuan: MESSAGE.HN: block %u is missing, damaged or larger than its %u bytes\n",
                     static_cast<unsigned>(block), static_cast<unsigned>(capacity));
    }
    return -1;
}

// The pool is allocated at start-up; a test that resets the engine first gets it here.
uint8_t* MessageMemory()
{
    if (g_messageMem.kind == MEMORY_KIND_NONE) AllocMemoryBlock(&g_messageMem, MESSAGE_MEM_SIZE, MEMORY_KINDS_ANY);
    // The block's start read in place: every byte the scripts read comes through here.
    const bool whole = g_messageMem.kind != MEMORY_KIND_NONE && g_messageMem.size >= MESSAGE_MEM_SIZE;
    // A block smaller than MESSAGE_MEM_SIZE counts as no memory, which lets callers index the pool
    // without checking its size again.
    return whole ? g_messageMem.data : nullptr;
}

// Takes an int because the byte readers signal a missing byte with a negative value, which must
// not be cast into the lead byte range.
bool IsLeadByte(int c) { return c >= 0 && IsGbkLeadByte(static_cast<u8>(c)); }

// Little-endian, with the offset counted from the start of the pool and not of a block. The caller
// checks the range against the block's size, as LocateMessage does.
uint32_t ReadMemoryU16(uint32_t offset)
{
    const uint8_t* mem = MessageMemory();
    if (mem == nullptr) return 0;
    return static_cast<uint32_t>(mem[offset]) | static_cast<uint32_t>(mem[offset + 1]) << 8;
}

// A position on the value stack carries the region it reads in, so that a run never walks from
// the end of block 0 into the cached block.
constexpr uint32_t CACHED_POSITION_BIT = 0x80000000u;

// Position 0x1234 in the cached block is saved as 0x80001234, and the same position in block 0 as
// 0x1234.
uint32_t SavedReadPosition()
{
    const MessageEngine& e = g_messageEngine;
    return e.readPosition | (e.readingCachedBlock ? CACHED_POSITION_BIT : 0);
}

// The region flag has to be set before SelectMessageReadRegion, which derives the readable range
// from it.
void RestoreReadPosition(uint32_t saved)
{
    g_messageEngine.readPosition = saved & ~CACHED_POSITION_BIT;
    g_messageEngine.readingCachedBlock = (saved & CACHED_POSITION_BIT) != 0;
    SelectMessageReadRegion();
}

// A full stack counts as a limit and ends the enclosing runs as well. This is also what stops a
// message that keeps calling itself with 'C', since each call leaves two values here.
bool PushMessageValue(uint32_t value)
{
    MessageEngine& e = g_messageEngine;
    if (e.stackCount >= MESSAGE_STACK_SIZE) {
        EndRunAtLimit();
        return false;
    }
    e.valueStack[e.stackCount++] = value;
    return true;
}

// On an empty stack the run ends and *value is left as it was, so callers must test the result
// before using it.
bool PopMessageValue(uint32_t* value)
{
    MessageEngine& e = g_messageEngine;
    if (e.stackCount == 0) {
        EndMessageRun();
        return false;
    }
    *value = e.valueStack[--e.stackCount];
    return true;
}

// Writes one byte under the output limit. After the limit nothing more is written except the
// trail byte of a pair whose lead byte was written; the NUL always keeps its room.
void WriteOutputByte(uint8_t c, bool trail)
{
    MessageEngine& e = g_messageEngine;
    if (trail) {
        if (!e.pendingTrail) return;
        e.pendingTrail = false;
    } else if (e.outputFull) {
        // The lead byte is refused here, so the trail byte that follows must find no pending pair
        // and be dropped with it.
        e.pendingTrail = false;
        e.endFlag = true;
        return;
    }
    if (e.outputPosition + 1 >= e.outputCapacity) {
        e.pendingTrail = false;
        return;
    }
    e.outputBuffer[e.outputPosition++] = static_cast<char>(c);
    e.outputCount++;
    // Set for the first byte of a character alone: a GBK trail byte can lie in the lead byte range
    // and would otherwise be taken for the start of another pair.
    if (!trail) e.pendingTrail = IsLeadByte(c);
    // Count and position are both tested because they drift apart: after a nested message the
    // position has moved past its NUL, which the count leaves out.
    if (e.outputCount >= e.outputLimit || e.outputPosition >= e.outputLimit) {
        e.outputFull = true;
        e.endFlag = true;
    }
}

// A lead byte whose trail never comes is taken back, so no text ends in half a character.
void DropPendingLeadByte()
{
    MessageEngine& e = g_messageEngine;
    // The flag is set only when the lead byte was really stored, so one refused at the limit
    // leaves nothing to take back.
    if (!e.pendingTrail) return;
    e.pendingTrail = false;
    e.outputPosition--;
    e.outputCount--;
}

void TerminateOutput()
{
    MessageEngine& e = g_messageEngine;
    if (e.outputCapacity == 0) return;
    e.outputBuffer[std::min(e.outputPosition, e.outputCapacity - 1)] = '\0';
}

void WriteUnsigned(uint32_t value)
{
    // Room for the ten digits of 4294967295 and the NUL.
    char digits[12];
    UnsignedToString(value, digits, 10);
    WriteMessageText(digits);
}

// Pops the block and then the position, the reverse of the order in which calls push them.
// RunMessageCode's bottom marker in the block's place means that the run's own message is
// finished, so the run ends instead of popping its caller's values.
void ReturnFromMessage()
{
    MessageEngine& e = g_messageEngine;
    uint32_t block = 0;
    if (!PopMessageValue(&block)) return;
    if (block == MESSAGE_BOTTOM_MARKER) {
        e.endFlag = true;
        return;
    }
    uint32_t position = 0;
    if (!PopMessageValue(&position)) return;
    // The called message may have replaced the cached block, which then has to be loaded again.
    // Block 0 has its own region and needs no reload.
    if (block != 0 && block != e.currentBlock && !LoadMessageBlock(block)) {
        EndMessageRun();
        return;
    }
    // currentBlock names the block in the cache, not the one being read. If block 3 calls message
    // 12, block 0 is read while currentBlock stays 3, so a further call from there saves 3
    // together with a block 0 position. The region bit in the position tells the two apart.
    e.currentBlock = block;
    RestoreReadPosition(position);
}

// Moves past the next END, at whatever block depth it stands. Where no word is found the word
// reader leaves the position unchanged, so one byte has to be consumed to make progress.
void SkipToMessageEnd()
{
    MessageEngine& e = g_messageEngine;
    while (!e.endFlag) {
        MessageWord word = ReadMessageBlockWord();
        if (word == MessageWord::END) return;
        if (word == MessageWord::NONE) ReadMessageByte();
    }
}

// Starts just inside a block, at depth 1, and skips to its CLOSE. With entering set, after a
// failed IF, it also stops at an ELSE of the same depth so that the alternative runs; without it,
// the branch already taken makes the alternatives text to skip.
void SkipMessageBlock(bool entering)
{
    MessageEngine& e = g_messageEngine;
    uint32_t depth = 1;
    while (!e.endFlag) {
        switch (ReadMessageBlockWord()) {
            case MessageWord::NONE: ReadMessageByte(); break;
            // A nested CLOSE, ELSE, OPEN arrives as a single ELSE. Its closing and opening cancel
            // out, so the depth stays unchanged.
            case MessageWord::ELSE:
                if (depth == 1 && entering) {
                    e.branchDepth++;
                    return;
                }
                break;
            case MessageWord::ELSEIF:
                if (depth == 1 && entering) return;
                break;
            case MessageWord::IF: {
                MessageWord next = MessageWord::NONE;
                while (!e.endFlag && (next = ReadMessageBlockWord()) == MessageWord::NONE) ReadMessageByte();
                // Only an IF followed by OPEN has a CLOSE of its own, so only that one may raise
                // the depth.
                if (next == MessageWord::OPEN) {
                    depth++;
                } else {
                    SkipToMessageEnd();
                    SkipToMessageEnd();
                }
                break;
            }
            case MessageWord::CLOSE:
                if (--depth == 0) return;
                break;
            case MessageWord::END:
            case MessageWord::OPEN: break;
        }
    }
}

void ExecuteMessageIf()
{
    MessageEngine& e = g_messageEngine;
    bool holds = EvaluateMessageConditionChain();
    // Reads the OPEN after the condition, if there is one. A failed IF without it skips everything
    // up to and including the next END.
    MessageWord next = ReadMessageBlockWord();
    if (holds) {
        e.branchDepth++;
    } else if (next != MessageWord::OPEN) {
        SkipToMessageEnd();
    } else {
        SkipMessageBlock(true);
    }
}

void ExecuteMessageStructure()
{
    MessageEngine& e = g_messageEngine;
    switch (ReadMessageBlockWord()) {
        case MessageWord::END: ReturnFromMessage(); break;
        case MessageWord::IF: ExecuteMessageIf(); break;
        case MessageWord::ELSE:
        case MessageWord::ELSEIF:
            // An ELSE met while running means that the branch before it was taken, so the
            // alternative is skipped.
            if (e.branchDepth != 0) SkipMessageBlock(false);
            break;
        case MessageWord::OPEN: break;
        case MessageWord::CLOSE:
            if (e.branchDepth != 0) e.branchDepth--;
            break;
        // The word reader has stepped back to the code byte, so going on would read that same byte
        // forever.
        case MessageWord::NONE: e.endFlag = true; break;
    }
}

// Officer, city, force and result variables can be assigned; a store to another variable code is
// ignored.
void StoreMessageVariable(uint32_t variable, uint32_t value)
{
    if (variable >= MESSAGE_VAR_OFFICER && variable < MESSAGE_VAR_CITY) {
        g_messageOfficerVars[variable - MESSAGE_VAR_OFFICER] = value;
    } else if (variable >= MESSAGE_VAR_CITY && variable < MESSAGE_VAR_FORCE) {
        g_messageCityVars[variable - MESSAGE_VAR_CITY] = value;
    } else if (variable >= MESSAGE_VAR_FORCE && variable < MESSAGE_VAR_NUMBER) {
        g_messageForceVars[variable - MESSAGE_VAR_FORCE] = value;
    } else if (variable >= MESSAGE_VAR_RESULT && variable < MESSAGE_VAR_RESULT + MESSAGE_RESULTS) {
        g_messageResults[variable - MESSAGE_VAR_RESULT] = value;
    }
}

void ExecuteMessageStatement()
{
    MessageEngine& e = g_messageEngine;
    int letter = ReadMessageByte();
    switch (letter) {
        case 'C': {
            uint32_t number = ReadMessageNumber16();
            // A number cut off by the end of the block reads as 0, which is also a valid message
            // number, so only endFlag tells them apart.
            if (e.endFlag) return;
            // Saved after the number is read, so that the return lands behind the statement, and
            // before LocateMessage, which overwrites the reading place.
            if (!PushMessageValue(SavedReadPosition()) || !PushMessageValue(e.currentBlock)) return;
            if (!LocateMessage(number)) EndMessageRun();
            break;
        }
        // A jump saves no return place: the target's END returns to whoever called the jumping
        // message. The 4096th jump still runs and the next one ends everything.
        case 'J': {
            uint32_t number = ReadMessageNumber16();
            if (e.endFlag) return;
            if (++e.jumps > MAX_JUMPS)
                EndRunAtLimit();
            else if (!LocateMessage(number))
                EndMessageRun();
            break;
        }
        case 'F': ExecuteMessageAction(); break;
        case 'M': {
            if (ReadMessageByte() != MESSAGE_CODE_PRINT) break;
            int variable = ReadMessageByte();
            // Evaluated before the variable code is checked, so the expression's bytes are
            // consumed in either case.
            uint32_t value = EvaluateMessageExpression(nullptr);
            if (variable >= 0) StoreMessageVariable(static_cast<uint32_t>(variable), value);
            break;
        }
        case 'R':
            g_messageResults[0] = EvaluateMessageExpression(nullptr);
            ReturnFromMessage();
            break;
        // Skips that many ENDs: a count of 2 goes on behind the second END from here.
        case 'S': {
            uint32_t count = EvaluateMessageExpression(nullptr);
            for (uint32_t i = 0; i < count && !e.endFlag; ++i) SkipToMessageEnd();
            break;
        }
        default: break;
    }
}

void ExecuteMessageControl(int code)
{
    switch (code) {
        case MESSAGE_CODE_STATEMENT: ExecuteMessageStatement(); break;
        case MESSAGE_CODE_PRINT: {
            // ReadMessageOperand expects the print code itself as its first byte, so it is given
            // back.
            StepBackMessage(1);
            MessagePrintText text{};
            uint32_t value = EvaluateMessageExpression(&text);
            if (g_messageEngine.endFlag) break;  // the expression ran off the block
            // As soon as one operand has produced text, the text is printed and the computed value
            // is not.
            if (text.produced) {
                WriteMessageText(text.text);
            } else {
                WriteUnsigned(value);
            }
            break;
        }
        case MESSAGE_CODE_WORD:
            StepBackMessage(1);
            ExecuteMessageStructure();
            break;
        case 8:
        case 9:
        case 10: WriteOutputByte(static_cast<uint8_t>(code), false); break;
        case MESSAGE_CODE_SHADE:
        case MESSAGE_CODE_ESCAPE: {
            // The code is kept in the text only together with a following C or W; otherwise both
            // bytes are dropped.
            int d = ReadMessageByte();
            if (d == 'C' || d == 'W') {
                WriteOutputByte(static_cast<uint8_t>(code), false);
                WriteOutputByte(static_cast<uint8_t>(d), false);
            }
            break;
        }
        default: break;
    }
}

// The digits are valued as ParseInteger values them: a leading 0 makes the rest octal (an 8 or
// a 9 counts on as a digit of its own value), and the sum wraps. Read without a buffer: the
// scripts' conditions are full of literals.
uint32_t ReadLiteral(int first)
{
    // Digits 0 1 7 give 1 * 8 + 7 = 15, and 0 1 8 give 1 * 8 + 8 = 16. After a '%' the digit count
    // starts at zero under its own maximum; without it the first character is already the first
    // digit. Digits beyond the maximum stay unread.
    uint32_t count = 0;
    uint32_t most = MESSAGE_PERCENT_LITERAL_DIGITS;
    uint32_t base = 10;
    uint32_t value = 0;
    const auto take = [&](int c) {
        if (count == 0 && c == '0') {
            base = 8;
        } else {
            value = value * base + static_cast<uint32_t>(c - '0');
        }
        ++count;
    };
    if (first != '%') {
        take(first);
        most = MESSAGE_LITERAL_DIGITS;
    }
    while (count < most) {
        // Peeking leaves the first character after the number for the next reader.
        int c = PeekMessageByte();
        if (c < '0' || c > '9') break;
        g_messageEngine.readPosition++;
        take(c);
    }
    return value;
}

// Arithmetic is unsigned and wraps: 3 - 5 gives 4294967294. Dividing by zero, the remainder by
// zero and an unknown operator all give the left value back.
uint32_t ApplyOperator(int op, uint32_t left, uint32_t right)
{
    switch (op) {
        case '+': return left + right;
        case '-': return left - right;
        case '*': return left * right;
        case '/': return right == 0 ? left : left / right;
        case '%': return right == 0 ? left : left % right;
        default: return left;
    }
}

// '{' stands for at most and '}' for at least. Values compare as unsigned, so a wrapped negative
// result is larger than small numbers.
bool Compare(int op, uint32_t a, uint32_t c)
{
    switch (op) {
        case '!': return a != c;
        case '<': return a < c;
        case '=': return a == c;
        case '>': return a > c;
        case '{': return a <= c;
        case '}': return a >= c;
        default: return false;
    }
}

// Starts a run at the current read position into the output buffer.
void StartRun()
{
    // Stack, nesting and jump counts are not reset here, because nested runs start here too and
    // must go on counting against the same limits; FormatLocated clears them for an outermost run.
    MessageEngine& e = g_messageEngine;
    e.outputPosition = 0;
    e.outputCount = 0;
    e.outputFull = e.outputLimit == 0;
    e.pendingTrail = false;
    e.endFlag = false;
    e.lookahead = false;
    e.branchDepth = 0;
}

// Starts an outermost run. A message that cannot be located gives an empty text. The returned
// pointer is the engine's output buffer, so the next message overwrites it.
const char* FormatLocated(uint32_t number)
{
    MessageEngine& e = g_messageEngine;
    e.stackCount = 0;
    e.nesting = 0;
    e.jumps = 0;
    e.limitReached = false;
    if (!LocateMessage(number)) {
        StartRun();
        TerminateOutput();
        return e.outputBuffer;
    }
    RunMessageCode();
    return e.outputBuffer;
}

bool LoadBlockInto(uint32_t block, uint32_t offset, uint32_t capacity, uint32_t& size)
{
    uint8_t* mem = MessageMemory();
    if (mem == nullptr) return false;
    int32_t loaded = (s_blockReader != nullptr ? s_blockReader : ReadMessageFileBlock)(block, mem + offset, capacity);
    // A reader signals failure with a negative value. A size above the capacity is refused as
    // well, because later range checks rely on the stored size staying inside the region.
    if (loaded < 0 || static_cast<uint32_t>(loaded) > capacity) return false;
    size = static_cast<uint32_t>(loaded);
    return true;
}

// Surplus arguments are dropped, and entries without an argument keep their old values.
template <typename T, size_t N>
void CopyArgs(T (&vars)[N], std::span<const T> args)
{
    std::copy_n(args.begin(), std::min(args.size(), N), vars);
}

}  // namespace

// Passing nullptr brings back the message file. Blocks already in memory stay there until they are
// loaded again.
void SetMessageBlockReader(MessageBlockReader reader)
{
    s_blockReader = reader;
    s_reportedBlocks = 0;
}

void EndMessageRun() { g_messageEngine.endFlag = true; }

// A pool not yet allocated is allocated first, as every read of the memory does; the runs
// start by locating their message, so a pool freed and allocated anew between runs is seen.
void SelectMessageReadRegion()
{
    MessageEngine& e = g_messageEngine;
    e.readData = MessageMemory();
    e.readStart = e.readingCachedBlock ? MESSAGE_CACHED_BLOCK_OFFSET : 0;
    // Without memory the region has size 0, so it offers nothing to read.
    e.readSize = e.readData == nullptr ? 0 : e.readingCachedBlock ? e.cachedBlockSize : e.block0Size;
}

bool SkipMessageByteIf(int c)
{
    if (PeekMessageByte() != c) return false;
    g_messageEngine.readPosition++;
    return true;
}

void StepBackMessage(uint32_t count) { g_messageEngine.readPosition -= count; }

// Low byte first: D2 04 gives 1234, which is entry 234 of block 1.
uint32_t ReadMessageNumber16()
{
    int low = ReadMessageByte();
    int high = ReadMessageByte();
    if (low < 0 || high < 0) return 0;
    return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 8;
}

bool LoadMessageBlock(uint32_t block)
{
    MessageEngine& e = g_messageEngine;
    uint32_t offset = block == 0 ? 0 : MESSAGE_CACHED_BLOCK_OFFSET;
    uint32_t capacity = block == 0 ? MESSAGE_BLOCK0_CAPACITY : MESSAGE_CACHED_BLOCK_CAPACITY;
    uint32_t& size = block == 0 ? e.block0Size : e.cachedBlockSize;
    // Size and cached block number are cleared before loading, since the reader may overwrite part
    // of the region and then fail. LocateMessage then sees no usable block instead of mixed data.
    size = 0;
    if (block != 0) e.currentBlock = 0;
    const bool loaded = LoadBlockInto(block, offset, capacity, size);
    if (loaded && block != 0) e.currentBlock = block;
    SelectMessageReadRegion();
    return loaded;
}

// Number 3005 is entry 5 of block 3. A block starts with its entry count, followed by two-byte
// offsets, so that entry lies at 2 + 2 * 5 = 12 and needs a block of at least 14 bytes. On failure
// the read position is unchanged, but the cache may already hold another block.
bool LocateMessage(uint32_t number)
{
    MessageEngine& e = g_messageEngine;
    uint32_t block = number / 1000;
    uint32_t index = number % 1000;
    uint32_t base = 0;
    uint32_t size = e.block0Size;
    if (block != 0) {
        if (block != e.currentBlock || e.cachedBlockSize == 0) {
            if (!LoadMessageBlock(block)) return false;
        }
        base = MESSAGE_CACHED_BLOCK_OFFSET;
        size = e.cachedBlockSize;
    }
    if (size < 2) return false;
    uint32_t count = ReadMemoryU16(base);
    uint32_t entry = 2 + 2 * index;
    if (index >= count || entry + 2 > size) return false;
    uint32_t offset = ReadMemoryU16(base + entry);
    if (offset >= size) return false;
    // Offsets count from the block's start, while readPosition counts from the start of the pool.
    e.readPosition = base + offset;
    e.readingCachedBlock = block != 0;
    SelectMessageReadRegion();
    return true;
}

// A word is the word code twice and then a kind byte. When these three bytes do not form a known
// word, the result is NONE and the position is where it was, so callers can read the same bytes
// differently.
MessageWord ReadMessageBlockWord()
{
    MessageEngine& e = g_messageEngine;
    if (PeekMessageByte() != MESSAGE_CODE_WORD) return MessageWord::NONE;
    e.readPosition++;
    if (PeekMessageByte() != MESSAGE_CODE_WORD) {
        StepBackMessage(1);
        return MessageWord::NONE;
    }
    e.readPosition++;
    int x = PeekMessageByte();
    e.readPosition++;
    switch (x) {
        case MESSAGE_WORD_IF: return MessageWord::IF;
        case MESSAGE_WORD_END: return MessageWord::END;
        case MESSAGE_WORD_OPEN: return MessageWord::OPEN;
        case MESSAGE_WORD_ELSEIF: return MessageWord::ELSEIF;
        case MESSAGE_WORD_CLOSE: {
            // Limits the look beyond a CLOSE to one word. CLOSE CLOSE ELSE must read as CLOSE and
            // then ELSE; without this flag the inner CLOSE would join the ELSE and the outer one
            // would be lost.
            if (e.lookahead) {
                e.lookahead = false;
                return MessageWord::CLOSE;
            }
            e.lookahead = true;
            MessageWord next = ReadMessageBlockWord();
            e.lookahead = false;
            if (next == MessageWord::ELSE) return MessageWord::ELSE;
            if (next != MessageWord::NONE) StepBackMessage(3);
            return MessageWord::CLOSE;
        }
        case MESSAGE_WORD_ELSE: {
            // An OPEN behind the ELSE is consumed with it and an IF turns it into ELSEIF; another
            // word is put back by its three bytes.
            MessageWord next = ReadMessageBlockWord();
            if (next == MessageWord::IF) return MessageWord::ELSEIF;
            if (next != MessageWord::OPEN && next != MessageWord::NONE) StepBackMessage(3);
            return MessageWord::ELSE;
        }
        default: StepBackMessage(3); return MessageWord::NONE;
    }
}

// Reads a literal or a print code with a variable code; another leading byte is consumed and
// counts as 0. text is null where only the value matters, as in conditions, and then no text is
// built.
uint32_t ReadMessageOperand(MessagePrintText* text)
{
    MessageEngine& e = g_messageEngine;
    int c = ReadMessageByte();
    if (c == '%' || (c >= '0' && c <= '9')) return ReadLiteral(c);
    if (c != MESSAGE_CODE_PRINT) return 0;
    int variable = ReadMessageByte();
    if (variable < 0) return 0;
    if (e.nesting >= MAX_NESTING) {
        EndRunAtLimit();
        return 0;
    }
    e.nesting++;
    uint32_t v = static_cast<uint32_t>(variable);
    uint32_t value = 0;
    if (v >= MESSAGE_VAR_OFFICER && v < MESSAGE_VAR_NUMBER) {
        value = ReadMessageIdVariable(v, text);
    } else if (v >= MESSAGE_VAR_NUMBER && v < MESSAGE_VAR_TEXT) {
        if (text != nullptr) {
            char digits[12];
            UnsignedToString(g_messageNumberVars[v - MESSAGE_VAR_NUMBER], digits, 10);
            SetMessagePrintText(text, digits);
        }
    } else if (v >= MESSAGE_VAR_TEXT && v < MESSAGE_VAR_CALLBACK) {
        if (text != nullptr) SetMessagePrintText(text, g_messageTextVars[v - MESSAGE_VAR_TEXT]);
    } else if (v >= MESSAGE_VAR_CALLBACK && v < MESSAGE_VAR_CALLBACK + MESSAGE_CALLBACKS) {
        MessageCallback callback = g_messageCallbacks[v - MESSAGE_VAR_CALLBACK];
        // The callback receives its index in the table, not the variable code; an empty slot gives
        // 0.
        if (callback != nullptr) value = callback(v - MESSAGE_VAR_CALLBACK);
    } else if (v >= MESSAGE_VAR_RESULT && v < MESSAGE_VAR_RESULT + MESSAGE_RESULTS) {
        value = g_messageResults[v - MESSAGE_VAR_RESULT];
    } else if (v >= MESSAGE_VAR_BUILTIN && v < MESSAGE_VAR_SYSTEM) {
        value = CallMessageBuiltin(v);
    } else if (v >= MESSAGE_VAR_SYSTEM && v < 250) {
        value = GetMessageSystemValue(v);
    }
    e.nesting--;
    return value;
}

// Operators apply strictly from left to right without precedence: 2 + 3 * 4 gives 20.
uint32_t EvaluateMessageExpression(MessagePrintText* text)
{
    uint32_t value = ReadMessageOperand(text);
    while (!g_messageEngine.endFlag && SkipMessageByteIf(MESSAGE_CODE_EXPRESSION)) {
        int op = ReadMessageByte();
        uint32_t right = ReadMessageOperand(text);
        value = ApplyOperator(op, value, right);
    }
    return value;
}

bool EvaluateMessageCondition()
{
    uint32_t a = EvaluateMessageExpression(nullptr);
    // Without a comparison, a value other than 0 holds.
    if (!SkipMessageByteIf(MESSAGE_CODE_CONDITION)) return a != 0;
    int op = ReadMessageByte();
    uint32_t c = EvaluateMessageExpression(nullptr);
    return Compare(op, a, c);
}

bool EvaluateMessageConditionChain()
{
    bool result = EvaluateMessageCondition();
    while (!g_messageEngine.endFlag && SkipMessageByteIf(MESSAGE_CODE_CHAIN)) {
        int op = ReadMessageByte();
        // Evaluated even when the result is already settled, because its bytes must be consumed.
        // '&' and '|' rank equally, from left to right: true | false & false is false.
        bool next = EvaluateMessageCondition();
        if (op == '&') {
            result = result && next;
        } else if (op == '|') {
            result = result || next;
        }
    }
    return result;
}

void RunMessageCode()
{
    MessageEngine& e = g_messageEngine;
    StartRun();
    // The marker separates this run's stack values from those of a caller, and the END that pops
    // it finishes the run.
    if (PushMessageValue(MESSAGE_BOTTOM_MARKER)) {
        while (!e.endFlag) {
            int c = ReadMessageByte();
            if (c < 0) break;
            if (c >= 32) {
                WriteOutputByte(static_cast<uint8_t>(c), false);
                if (IsLeadByte(c)) {
                    // The trail byte is read here together with its lead, so it never reaches the
                    // tests for control codes and lead bytes.
                    int trail = ReadMessageByte();
                    if (trail >= 0) {
                        WriteOutputByte(static_cast<uint8_t>(trail), true);
                    } else {
                        DropPendingLeadByte();
                    }
                }
            } else {
                ExecuteMessageControl(c);
            }
        }
    }
    TerminateOutput();
}

const char* FormatNestedMessage()
{
    MessageEngine& e = g_messageEngine;
    uint32_t number = ReadMessageNumber16();
    if (e.endFlag) return "";
    if (e.nesting >= MAX_NESTING || ++e.jumps > MAX_JUMPS) {
        EndRunAtLimit();
        return "";
    }
    // The same pair that a 'C' call saves, so ReturnFromMessage can find the way back. The mark is
    // taken after both pushes, which keeps the pair on top when the leftovers are dropped.
    if (!PushMessageValue(SavedReadPosition()) || !PushMessageValue(e.currentBlock)) return "";
    uint32_t mark = e.stackCount;
    uint32_t savedDepth = e.branchDepth;
    bool savedEnd = e.endFlag;
    e.nesting++;
    if (LocateMessage(number)) {
        RunMessageCode();
    } else {
        StartRun();
        TerminateOutput();
    }
    e.nesting--;
    // Whatever the nested run left on the stack (it may have ended inside a call) is dropped,
    // so the caller's place is found again. The nested end flag is its own: the caller runs on.
    e.stackCount = mark;
    e.endFlag = false;
    e.lookahead = false;
    e.pendingTrail = false;
    ReturnFromMessage();
    // The caller still ends if its block could not be loaded again or if a limit was reached
    // inside the nested run.
    e.endFlag = e.endFlag || savedEnd || e.limitReached;
    e.branchDepth = savedDepth;
    // The caller writes on after the nested text and its NUL, with the nested count.
    e.outputPosition = std::min(e.outputPosition + 1, e.outputCapacity > 0 ? e.outputCapacity - 1 : 0);
    // Recomputed because the position has just moved: a nested text of 5 bytes leaves position 6
    // and count 5.
    e.outputFull = e.outputCount >= e.outputLimit || e.outputPosition >= e.outputLimit;
    return e.outputBuffer;
}

// Copies whole characters only: a two-byte character that would not fit before the NUL is left out
// entirely. A null source still marks text as produced, so nothing is printed instead of the
// number 0.
void SetMessagePrintText(MessagePrintText* text, const char* source)
{
    text->produced = true;
    uint32_t n = 0;
    if (source != nullptr) {
        while (source[n] != '\0') {
            uint32_t width = IsLeadByte(static_cast<uint8_t>(source[n])) && source[n + 1] != '\0' ? 2 : 1;
            if (n + width > MESSAGE_PRINT_TEXT_SIZE - 1) break;
            n += width;
        }
        std::memcpy(text->text, source, n);
    }
    text->text[n] = '\0';
}

void WriteMessageText(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        // A lead byte directly before the NUL has no partner, and stepping on to its trail would
        // carry the loop past the end of the text.
        if (IsLeadByte(c) && p[1] == '\0') break;
        WriteOutputByte(c, false);
        if (IsLeadByte(c)) WriteOutputByte(static_cast<uint8_t>(*++p), true);
    }
}

const char* FormatMessageWithArgs(uint32_t number, std::span<const uint32_t> officers, std::span<const uint32_t> cities,
                                  std::span<const uint32_t> forces, std::span<const char* const> texts,
                                  std::span<const uint32_t> numbers, std::span<const MessageCallback> callbacks)
{
    CopyArgs(g_messageOfficerVars, officers);
    CopyArgs(g_messageCityVars, cities);
    CopyArgs(g_messageForceVars, forces);
    CopyArgs(g_messageTextVars, texts);
    CopyArgs(g_messageNumberVars, numbers);
    CopyArgs(g_messageCallbacks, callbacks);
    return FormatLocated(number);
}

const char* FormatMessageOfficersCities(uint32_t number, std::span<const uint32_t> officers,
                                        std::span<const uint32_t> cities)
{
    return FormatMessageWithArgs(number, officers, cities);
}

const char* FormatMessageOfficers(uint32_t number, std::span<const uint32_t> officers)
{
    return FormatMessageWithArgs(number, officers);
}

// Takes no arguments, so the message sees the variables as they were last set.
const char* FormatMessageText(uint32_t number) { return FormatLocated(number); }

const char* FormatMessageTwoOfficers(uint32_t number, uint32_t a, uint32_t b)
{
    const uint32_t officers[] = {a, b};
    return FormatMessageWithArgs(number, officers);
}

// The value is result slot 0, which no run clears at its start. The script also writes to the
// output buffer, replacing the text of an earlier message.
uint32_t RunMessageScript(uint32_t number)
{
    FormatMessageText(number);
    return g_messageResults[0];
}

uint32_t GetMessageResult(uint32_t index) { return index < MESSAGE_RESULTS ? g_messageResults[index] : 0; }

// The buffer is kept by pointer and must outlive the runs that write to it. Null or a zero
// capacity selects g_messageText.
void SetMessageOutputBuffer(char* buffer, uint32_t capacity)
{
    MessageEngine& e = g_messageEngine;
    if (buffer == nullptr || capacity == 0) {
        buffer = g_messageText;
        capacity = MESSAGE_TEXT_SIZE;
    }
    e.outputBuffer = buffer;
    e.outputCapacity = capacity;
    // Two bytes stay reserved, one for the NUL and one for a trail byte. With capacity 10 the
    // limit is 8: a lead byte at index 7 reaches it, its trail still goes to index 8 and the NUL
    // to index 9.
    e.outputLimit = capacity >= 2 ? capacity - 2 : 0;
    e.outputPosition = 0;
    e.outputCount = 0;
}

// Clearing the engine also wipes the output buffer settings, so they are set again afterwards.
// Block 0 is then loaded, because LocateMessage loads only the other blocks on demand. A custom
// block reader and the message variables survive the reset.
void ResetMessageEngine()
{
    MessageEngine& e = g_messageEngine;
    e = MessageEngine{};
    s_reportedBlocks = 0;
    SetMessageOutputBuffer(nullptr, 0);
    g_messageText[0] = '\0';
    LoadMessageBlock(0);
    e.currentBlock = 0;
}

// Also removes callbacks and text pointers, so no later message can reach what they pointed to.
void ResetMessageVariables()
{
    std::fill(std::begin(g_messageOfficerVars), std::end(g_messageOfficerVars), 0u);
    std::fill(std::begin(g_messageCityVars), std::end(g_messageCityVars), 0u);
    std::fill(std::begin(g_messageForceVars), std::end(g_messageForceVars), 0u);
    std::fill(std::begin(g_messageNumberVars), std::end(g_messageNumberVars), 0u);
    std::fill(std::begin(g_messageTextVars), std::end(g_messageTextVars), nullptr);
    std::fill(std::begin(g_messageCallbacks), std::end(g_messageCallbacks), nullptr);
    std::fill(std::begin(g_messageResults), std::end(g_messageResults), 0u);
}
