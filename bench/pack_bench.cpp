// Pack decoding rate against a plain memcpy of the same size, on 1 MB of mixed data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "datakit/pack_writer.h"
#include "datakit/sample_bytes.h"
#include "platform/memory.h"
#include "platform/pack.h"

namespace {

// Times unpacking, packing and plain copying of the same 1,048,576 bytes of generated data. The
// decoding run takes its pack from a shared fixture, checks the unpacked bytes against the
// original, and then times memcpy itself so that both rates come from one run and can be divided.
// The other two benchmarks make their own data and stand alone.
constexpr size_t BENCH_SIZE = 1 << 20;

// The original is made by its initializer before the constructor body packs it, and is kept for
// comparing with what is decoded. The pack bytes stay beside the file opened on them, so both live
// equally long.
struct PackFixture {
    std::vector<uint8_t> original = MakeSampleBytes(SampleKind::MIXED, BENCH_SIZE, 2024);
    std::vector<uint8_t> pack;
    DataFile file;
    PackFixture()
    {
        BuildPackFile({original}, &pack);
        OpenDataFileFromBytes(&file, pack.data(), static_cast<uint32_t>(pack.size()));
    }
};

// Built on the first call and shared by later ones; the caller fetches it before its clock starts,
// so packing is not timed as decoding.
PackFixture& Fixture()
{
    static PackFixture fixture;
    return fixture;
}

// Answers wall-clock seconds for all rounds together. The destination must already hold at least
// from.size() bytes; the two barriers keep the compiler from dropping the repeated copies.
double MemcpySeconds(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, int rounds)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PackDecodeMixed1MB(benchmark::State& state)
{
    PackFixture& f = Fixture();
    std::vector<uint8_t> out(BENCH_SIZE);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        uint32_t n = ReadPackEntry(&f.file, 0, out.data(), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        ++rounds;
    }
    double decodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // This comparison must come before the memcpy timing, which writes the original into the same
    // buffer and would make the two equal whatever was decoded.
    if (out != f.original) state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BENCH_SIZE));
    // The same amount of plain copying, in the same run, for the ratio.
    int copyRounds = static_cast<int>(rounds < 20 ? 20 : rounds);
    // At least 20 copies are timed even when the decoding loop ran once, as a single copy is too
    // short to time well.
    double copySeconds = MemcpySeconds(out, f.original, copyRounds);
    // A megabyte here is 1,000,000 bytes, so 100 rounds in half a second count as 104.86 MB and
    // give about 209.7 MB/s.
    double decodeMBps = rounds * (BENCH_SIZE / 1e6) / decodeSeconds;
    double copyMBps = copyRounds * (BENCH_SIZE / 1e6) / copySeconds;
    state.counters["decode_MBps"] = decodeMBps;
    state.counters["memcpy_MBps"] = copyMBps;
    state.counters["memcpy_over_decode"] = copyMBps / decodeMBps;
    state.counters["packed_fraction"] = static_cast<double>(f.pack.size()) / BENCH_SIZE;
}
BENCHMARK(BM_PackDecodeMixed1MB)->Unit(benchmark::kMillisecond);

void BM_Memcpy1MB(benchmark::State& state)
{
    std::vector<uint8_t> from = MakeSampleBytes(SampleKind::MIXED, BENCH_SIZE, 2024);
    std::vector<uint8_t> to(BENCH_SIZE);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BENCH_SIZE));
}
BENCHMARK(BM_Memcpy1MB)->Unit(benchmark::kMicrosecond);

void BM_PackEncodeMixed1MB(benchmark::State& state)
{
    std::vector<uint8_t> data = MakeSampleBytes(SampleKind::MIXED, BENCH_SIZE, 2024);
    for (auto _ : state) {
        // A fresh vector each round, so the growth and release of the output are timed too.
        std::vector<uint8_t> pack;
        benchmark::DoNotOptimize(BuildPackFile({data}, &pack));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BENCH_SIZE));
}
BENCHMARK(BM_PackEncodeMixed1MB)->Unit(benchmark::kMillisecond);

}  // namespace
