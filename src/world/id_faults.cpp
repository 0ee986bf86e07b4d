/*
 * Passes an out-of-range id to the installed handler; without one it prints and aborts, or simply
 * returns when NDEBUG is defined.
 */
#include "world/id_faults.h"

#include <cstdio>
#include <cstdlib>

namespace {
WorldIdFaultHandler g_idFaultHandler = nullptr;
}

void SetWorldIdFaultHandler(WorldIdFaultHandler handler) { g_idFaultHandler = handler; }

void ReportWorldIdFault(const char* table, u32 id)
{
    if (g_idFaultHandler != nullptr) {
        g_idFaultHandler(table, id);
        return;
    }
#ifndef NDEBUG
    std::fprintf(stderr, "world: %s id %u out of range\n", table, static_cast<unsigned>(id));
    std::abort();
#endif
}
