#pragma once
// The messages the world shows, as calls into the message layer: the message number and its
// arguments. The message engine and the message box carry them out.

#include "platform/support.h"

// Message `number` formatted with `officer` as officer variable 1 (0xFFFF: none) and `text` as
// text variable 1 (nullptr: none), shown as a timed notice without buttons: wave effect
// `sound` (0xFFFF: silent), `tenths` of the message pause, centred on the screen.
void ShowWorldMessageTimed(u32 number, u32 officer, const char* text, u32 sound, u32 tenths);

// A GBK text shown in a box closed by its OK button, centred, silent.
void ShowWorldNoticeWithOk(const char* text);
