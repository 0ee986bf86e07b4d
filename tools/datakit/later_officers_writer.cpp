/*
 * Joins an officer's state and profile into one fixed-size record, and packs the per-scenario
 * record lists into an archive after checking each list; the first entry that fails ends the build
 * with its scenario in the message.
 */
#include "datakit/later_officers_writer.h"

#include "datakit/archive_writer.h"
#include "flow/later_officers.h"
#include "world/game_state.h"
#include "world/record_format.h"

std::vector<uint8_t> EncodeLaterOfficerRecord(const OfficerState& state, const OfficerProfile& profile)
{
    std::vector<uint8_t> bytes(LATER_OFFICER_RECORD_SIZE);
    EncodeRecord(state, bytes.data());
    EncodeRecord(profile, bytes.data() + OFFICER_STATE_SIZE);
    return bytes;
}

bool BuildLaterOfficersFile(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>* out,
                            std::string* error)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t size = entries[i].size();
        std::string scenario = "TAIKI.HN: scenario " + std::to_string(i + 1);
        if (size % LATER_OFFICER_RECORD_SIZE != 0) {
            *error = scenario + ": the entry is not made of whole 69-byte records";
            return false;
        }
        // 380 records take 26,220 bytes, so an entry beyond the 32,768-byte window also exceeds
        // 380 records and the message fits both tests. An empty entry passes.
        if (size > LATER_OFFICER_WINDOW_SIZE || size / LATER_OFFICER_RECORD_SIZE > APPEARING_OFFICER_RECORDS) {
            *error = scenario + ": more than 380 records";
            return false;
        }
    }
    if (!BuildIndexedArchive(entries, out)) {
        *error = "TAIKI.HN: too many entries";
        return false;
    }
    return true;
}
