#pragma once
// Notices of the message file: message `number` formatted and shown for the standard pause with
// the failure or the success sound.

#include "platform/support.h"

void ShowFailureMessageNumber(u32 number);
void ShowSuccessMessageNumber(u32 number);
