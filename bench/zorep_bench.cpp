// Micro-benchmarks of zorep's core: the decoding of stored reals, the save
// reader, the report writer and one whole export run with a scripted user.
//
// Every benchmark also counts the heap allocations made inside its timed
// loop ("allocs", per iteration): on glibc this program interposes malloc
// and its kin, so allocations made by the C library (stdio, iconv) count as
// well as those made through operator new.  zorep's core is meant to make
// none.
//
// Files are written to folders of their own, made at start-up and removed at
// the end: one on tmpfs (/dev/shm) and one in $TMPDIR (or /tmp).  WINEPREFIX
// points at an empty folder, so no registry lookup finds anything.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "paths/settings/remembered_paths.h"
#include "platform/platform.h"
#include "report/stage_report.h"
#include "run/export_run.h"
#include "save/save_summary.h"
#include "save/stored_real.h"

// ---------------------------------------------------------------------------
// Counting heap allocations.

namespace {
std::atomic<std::uint64_t> allocationCount{0};
}  // namespace

#if defined(__GLIBC__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) {
    return 12;  // ENOMEM
  }
  *result = block;
  return 0;
}
}  // extern "C"
#endif

namespace zorep::bench {
namespace {

// Reports the allocations made since `start` as a per-iteration counter.
void ReportAllocations(benchmark::State& state, std::uint64_t start) {
  const std::uint64_t made = allocationCount.load(std::memory_order_relaxed) - start;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

std::uint64_t AllocationsSoFar() {
  return allocationCount.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Folders and files the benchmarks share.

struct Fixture {
  std::string sample = ZOREP_SAMPLE_SAVE;
  std::string shmFolder;   // on tmpfs
  std::string diskFolder;  // in $TMPDIR or /tmp
  std::string emptyPrefix;
  std::vector<std::uint8_t> reals;  // the sample's stored reals, four bytes each
};

Fixture fixture;

std::string MakeFolder(const std::string& base) {
  std::string pattern = base + "/zorep-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return {};
  }
  return pattern;
}

bool SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  fixture.diskFolder = MakeFolder(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
  fixture.shmFolder = MakeFolder("/dev/shm");
  if (fixture.diskFolder.empty() || fixture.shmFolder.empty()) {
    return false;
  }
  fixture.emptyPrefix = fixture.diskFolder + "/no-prefix";
  std::filesystem::create_directory(fixture.emptyPrefix);
  setenv("WINEPREFIX", fixture.emptyPrefix.c_str(), 1);

  // The sample's 124 stored reals: bytes 4-7 and 8-11 of each stage record.
  const platform::File file = platform::OpenForReading(fixture.sample.c_str());
  if (!platform::IsOpen(file)) {
    return false;
  }
  unsigned char records[kStageCount][kStageRecordLength];
  platform::SeekFromStart(file, kStageRecordsOffset);
  const bool read = platform::ReadBytes(file, records, sizeof records) == sizeof records;
  platform::CloseFile(file);
  for (const auto& record : records) {
    fixture.reals.insert(fixture.reals.end(), record + 4, record + 12);
  }
  return read;
}

void TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(fixture.diskFolder, ignored);
  std::filesystem::remove_all(fixture.shmFolder, ignored);
}

// Sets the folders up before the benchmarks run and removes them at exit.
struct FixtureLifetime {
  FixtureLifetime() {
    if (!SetUp()) {
      std::fputs("zorep_bench: cannot set up its folders or read the sample save\n", stderr);
      TearDown();
      std::exit(1);
    }
  }
  ~FixtureLifetime() { TearDown(); }
  FixtureLifetime(const FixtureLifetime&) = delete;
  FixtureLifetime& operator=(const FixtureLifetime&) = delete;
};

const FixtureLifetime fixtureLifetime;

// The counter's own check: one malloc and one free per iteration must show
// as allocs=1.
void BM_AllocationCounterCheck(benchmark::State& state) {
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    void* block = std::malloc(64);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  ReportAllocations(state, start);
}
BENCHMARK(BM_AllocationCounterCheck);

// ---------------------------------------------------------------------------
// Stored reals.

// Little-endian bytes of `count` binary32 values spread over both of the
// decoder's branches: tiny values, the game's range (2^-7 to 8,192) and
// larger ones.
std::vector<std::uint8_t> SpreadReals(std::size_t count) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245U + 12345U;
    const float scale = (i % 8 == 0) ? 0.001F : (i % 8 == 7 ? 100000.0F : 100.0F);
    const float value = static_cast<float>(state >> 8) / 16777216.0F * scale;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 4; ++b) {
      bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  }
  return bytes;
}

void DecodeReals(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  const std::size_t values = bytes.size() / 4;
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    for (std::size_t i = 0; i < values; ++i) {
      const std::uint8_t* b = bytes.data() + 4 * i;
      benchmark::DoNotOptimize(StoredRealToHundredths(b[0], b[1], b[2], b[3]));
    }
  }
  ReportAllocations(state, start);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
  // The time of one value.
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(values),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StoredRealToHundredths_Sample(benchmark::State& state) {
  DecodeReals(state, fixture.reals);
}
BENCHMARK(BM_StoredRealToHundredths_Sample);

void BM_StoredRealToHundredths_Spread(benchmark::State& state) {
  static const std::vector<std::uint8_t> spread = SpreadReals(4096);
  DecodeReals(state, spread);
}
BENCHMARK(BM_StoredRealToHundredths_Spread);

// ---------------------------------------------------------------------------
// The save reader.

// The reader alone on a file held open (it seeks to every part itself).
void BM_ReadSaveSummary(benchmark::State& state) {
  const platform::File file = platform::OpenForReading(fixture.sample.c_str());
  SaveSummary summary;
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    if (!ReadSaveSummary(file, summary)) {
      state.SkipWithError("not a save file");
      break;
    }
    benchmark::DoNotOptimize(summary);
  }
  ReportAllocations(state, start);
  platform::CloseFile(file);
}
BENCHMARK(BM_ReadSaveSummary);

// As the run does it: open (with its lock), read, close.
void BM_OpenReadCloseSave(benchmark::State& state) {
  SaveSummary summary;
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    const platform::File file = platform::OpenForReading(fixture.sample.c_str());
    if (!ReadSaveSummary(file, summary)) {
      state.SkipWithError("not a save file");
      break;
    }
    platform::CloseFile(file);
    benchmark::DoNotOptimize(summary);
  }
  ReportAllocations(state, start);
}
BENCHMARK(BM_OpenReadCloseSave);

// ---------------------------------------------------------------------------
// The report writer.

SaveSummary SampleSummary() {
  SaveSummary summary = {};
  const platform::File file = platform::OpenForReading(fixture.sample.c_str());
  ReadSaveSummary(file, summary);
  platform::CloseFile(file);
  return summary;
}

// Composes and writes the report to a file held open: 64 lines, 64 writes.
void WriteToOpenFile(benchmark::State& state, const std::string& path, bool rewind) {
  const SaveSummary summary = SampleSummary();
  platform::File file = platform::CreateForWriting(path.c_str());
  if (!platform::IsOpen(file)) {
    state.SkipWithError("cannot create the report");
    return;
  }
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    if (rewind) {
      platform::SeekFromStart(file, 0);
    }
    if (!WriteStageReport(file, summary)) {
      state.SkipWithError("report not written whole");
      break;
    }
  }
  ReportAllocations(state, start);
  platform::CloseFile(file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReportLength));
}

void BM_WriteStageReport_DevNull(benchmark::State& state) {
  WriteToOpenFile(state, "/dev/null", false);
}
BENCHMARK(BM_WriteStageReport_DevNull);

void BM_WriteStageReport_Tmpfs(benchmark::State& state) {
  WriteToOpenFile(state, fixture.shmFolder + "/report-open.txt", true);
}
BENCHMARK(BM_WriteStageReport_Tmpfs);

// As the run does it: create (lock, truncate), compose and write, close.
void BM_CreateWriteCloseReport_Tmpfs(benchmark::State& state) {
  const SaveSummary summary = SampleSummary();
  const std::string path = fixture.shmFolder + "/report-created.txt";
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    platform::File file = platform::CreateForWriting(path.c_str());
    const bool complete = WriteStageReport(file, summary);
    platform::CloseFile(file);
    if (!complete) {
      state.SkipWithError("report not written whole");
      break;
    }
  }
  ReportAllocations(state, start);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReportLength));
}
BENCHMARK(BM_CreateWriteCloseReport_Tmpfs);

// The floors of the writer: the same bytes in 64 bare writes of fixed lines
// (no composing), and in one write of the whole report.
void WriteLines(benchmark::State& state, const std::string& path, bool oneWrite) {
  static char bytes[kReportLength];
  std::memset(bytes, ' ', sizeof bytes);
  platform::File file = platform::CreateForWriting(path.c_str());
  if (!platform::IsOpen(file)) {
    state.SkipWithError("cannot create the file");
    return;
  }
  const bool rewind = path != "/dev/null";
  for (auto _ : state) {
    if (rewind) {
      platform::SeekFromStart(file, 0);
    }
    if (oneWrite) {
      platform::WriteBytes(file, bytes, kReportLength);
    } else {
      platform::WriteBytes(file, bytes, kHeaderLineLength);
      for (std::uint32_t n = 0; n < 1 + kStageCount; ++n) {
        platform::WriteBytes(file, bytes + kHeaderLineLength + n * kReportLineLength,
                             kReportLineLength);
      }
    }
  }
  platform::CloseFile(file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReportLength));
}

void BM_Floor_64Writes_DevNull(benchmark::State& state) {
  WriteLines(state, "/dev/null", false);
}
BENCHMARK(BM_Floor_64Writes_DevNull);

void BM_Floor_64Writes_Tmpfs(benchmark::State& state) {
  WriteLines(state, fixture.shmFolder + "/lines.txt", false);
}
BENCHMARK(BM_Floor_64Writes_Tmpfs);

void BM_Floor_1Write_Tmpfs(benchmark::State& state) {
  WriteLines(state, fixture.shmFolder + "/whole.txt", true);
}
BENCHMARK(BM_Floor_1Write_Tmpfs);

// ---------------------------------------------------------------------------
// The path memory: zorep.ini written and read back, with names as long as the
// sample run's.

struct RememberedNames {
  char settings[kPathCapacity] = {};
  char input[kPathCapacity] = {};
  char output[kPathCapacity] = {};
};

bool PrepareNames(RememberedNames& names) {
  const std::string settings = fixture.shmFolder + "/zorep.ini";
  const std::string input = fixture.shmFolder + "/game.dat";
  const std::string output = fixture.shmFolder + "/report.txt";
  if (output.size() >= kPathCapacity) {
    return false;
  }
  std::memcpy(names.settings, settings.c_str(), settings.size() + 1);
  std::memcpy(names.input, input.c_str(), input.size() + 1);
  std::memcpy(names.output, output.c_str(), output.size() + 1);
  return true;
}

void BM_StoreRememberedPaths_Tmpfs(benchmark::State& state) {
  RememberedNames names;
  if (!PrepareNames(names)) {
    state.SkipWithError("folder name too long");
    return;
  }
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    StoreRememberedPaths(names.settings, names.input, names.output);
  }
  ReportAllocations(state, start);
}
BENCHMARK(BM_StoreRememberedPaths_Tmpfs);

// Loading reads zorep.ini one byte per read: the cost grows with the names.
void BM_LoadRememberedPaths_Tmpfs(benchmark::State& state) {
  RememberedNames names;
  if (!PrepareNames(names)) {
    state.SkipWithError("folder name too long");
    return;
  }
  StoreRememberedPaths(names.settings, names.input, names.output);
  char input[kPathCapacity];
  char output[kPathCapacity];
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    input[0] = '\0';
    output[0] = '\0';
    LoadRememberedPaths(names.settings, input, output);
    benchmark::DoNotOptimize(input);
    benchmark::DoNotOptimize(output);
  }
  ReportAllocations(state, start);
  if (std::strcmp(input, names.input) != 0 || std::strcmp(output, names.output) != 0) {
    state.SkipWithError("the names did not come back");
  }
  state.counters["file_bytes"] =
      static_cast<double>(std::strlen(names.input) + std::strlen(names.output) + 4);
}
BENCHMARK(BM_LoadRememberedPaths_Tmpfs);

// ---------------------------------------------------------------------------
// A whole export run in this process.

// A user who gives the same two names every time and says yes to questions.
class ScriptedUser final : public UserInterface {
 public:
  ScriptedUser(const char* input, const char* output) : input_(input), output_(output) {}

  bool ChooseFile(const DialogRequest& request) override {
    const char* const name = request.dialog == FileDialog::kOpenSave ? input_ : output_;
    const std::size_t length = std::strlen(name);
    if (length + 1 > request.maxFile) {
      return false;
    }
    std::memcpy(request.file, name, length + 1);
    return true;
  }
  void Tell(const Notice&) override { ++messages; }
  bool Ask(Question, const char*) override {
    ++messages;
    return true;
  }
  void ReportWritten(const char*, std::uint32_t) override {}

  int messages = 0;

 private:
  const char* input_;
  const char* output_;
};

// `fresh`: zorep.ini and the report are removed before each run (outside the
// timing), as for a first run; otherwise each run finds the previous run's
// zorep.ini and report, as a user's second run does.
void ExportIn(benchmark::State& state, const std::string& base, bool fresh) {
  const std::string folder = MakeFolder(base);
  const std::string input = folder + "/game.dat";
  const std::string output = folder + "/report.txt";
  const std::string settings = folder + "/zorep.ini";
  char previous[kPathCapacity];
  std::error_code failed;
  if (folder.empty() || !std::filesystem::copy_file(fixture.sample, input, failed) ||
      getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0) {
    state.SkipWithError("no working folder");
    return;
  }
  ScriptedUser user(input.c_str(), output.c_str());
  const std::uint64_t start = AllocationsSoFar();
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      unlink(settings.c_str());
      unlink(output.c_str());
      state.ResumeTiming();
    }
    if (ExportRun(user).progress != kReportWritten || user.messages != 0) {
      state.SkipWithError("the run did not write the report");
      break;
    }
  }
  ReportAllocations(state, start);
  if (chdir(previous) != 0) {
    state.SkipWithError("cannot return to the working folder");
  }
}

void BM_ExportRun_Tmpfs_Fresh(benchmark::State& state) {
  ExportIn(state, fixture.shmFolder, true);
}
BENCHMARK(BM_ExportRun_Tmpfs_Fresh);

void BM_ExportRun_Tmpfs_Remembered(benchmark::State& state) {
  ExportIn(state, fixture.shmFolder, false);
}
BENCHMARK(BM_ExportRun_Tmpfs_Remembered);

void BM_ExportRun_Disk_Fresh(benchmark::State& state) {
  ExportIn(state, fixture.diskFolder, true);
}
BENCHMARK(BM_ExportRun_Disk_Fresh);

void BM_ExportRun_Disk_Remembered(benchmark::State& state) {
  ExportIn(state, fixture.diskFolder, false);
}
BENCHMARK(BM_ExportRun_Disk_Remembered);

}  // namespace
}  // namespace zorep::bench

BENCHMARK_MAIN();
