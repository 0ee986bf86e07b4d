// The message assembler and disassembler: the readable source of a message block and its
// byte-code, both ways.
//
// Source: one text file per block. "@N" on a line of its own starts message N (N / 1000 is the
// block); "@N = M" makes N the same message as M. Lines whose first character is '#' are
// comments. In a message, texts are UTF-8 (they become GBK); the line breaks of the file and
// the blanks at the start and end of each line are not part of the text: a line break of the
// text is written \n. Escapes: \n \t \b \s (a blank) \e (ESC) \\ \{ \} \# \@ \xHH (any byte).
//
// Everything between braces is script, written as words:
//   {o1.name} {c2.owner.fame} {n1} {t1}          print a variable (an expression after it)
//   {if o1.loyalty > 80 & chance(30)} {open} {close} {else} {elseif} {end}
//   {call 18030} {jump 18030} {result r1 + 1} {skip 2} {set r1 = o1.war * 2}
//   {music 5} {restore_music} {pause 3} {notice 18031} {confirm 18031}
//   {say_at 18031, 100, %50, o1} {say 18031, o1} {clear_text 0} {open_speech 0, o1}
//   {open_speech_at 0, 100, %50, o1} {speak 18031, 0} {close_window 0} {set_flag 7}
//   {show_picture 3} {close_picture} {notice_at 18031, 200} {show_item 4} {close_item}
// Variables: officers o1..o19, cities c1..c10, forces f1..f10, numbers n1..n5, texts t1..t5,
// callbacks cb1..cb5, results r0..r9; built-ins as calls (chance(50), hostility(o1, o2), ...);
// scenario, year, season, month. A literal has at most five digits (a leading 0 reads octal);
// a literal written %NNNN (at most four digits) may follow another literal directly.
// Raw forms keep every byte sequence expressible: {word N} {stop} {set_raw N} {stmt N}
// {action N}, and in expressions zero(N), vN, builtinN, sysN, op:N, cmp:N, chain:N, [a b].
//
// The assembler reads back what it wrote and refuses a source whose bytes would be read
// otherwise (a variable followed by text, a literal running into digits, ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t MESSAGES_PER_BLOCK = 1000;

// Assembles the source of one block. Errors are "line: message". With strict set every
// message must end with {end}, {result ...} or {jump N}, as the interpreter needs.
bool AssembleMessageBlock(std::string_view source, uint32_t block, bool strict, std::vector<uint8_t>* out,
                          std::vector<std::string>* errors);

// Prints a block in source form; false (with the reason) for a block that is too short, whose
// offsets point into its header, or that holds bytes no message reaches.
bool DisassembleMessageBlock(const uint8_t* data, size_t size, uint32_t block, std::string* out, std::string* error);

// Assembles a directory of block sources named blockNN.txt: blocks[b] is block b; blocks
// without a source are empty. Errors name the source file.
bool BuildMessageBlocks(const std::string& sourceDir, std::vector<std::vector<uint8_t>>* blocks,
                        std::vector<std::string>* errors);
// The message file of such a directory: pack entry b is block b.
bool BuildMessageFile(const std::string& sourceDir, std::vector<uint8_t>* pack, std::vector<std::string>* errors);
bool WriteMessageFile(const std::string& sourceDir, const std::string& outPath, std::vector<std::string>* errors);
