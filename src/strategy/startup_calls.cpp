// Empty until the command forms are built.
#include "strategy/startup_calls.h"

void InitSpeechBoxWindow() {}
