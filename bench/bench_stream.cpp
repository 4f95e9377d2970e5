// Streams and collections at volume: a resource file of 1,000 keyed records
// written and read back through a buffered file stream, and sorted string
// collections of 100,000 strings in all (a collection holds at most 16,380, so
// the larger run fills seven) inserted, searched, stored and loaded.
#include <quillview/objects/Collection.h>
#include <quillview/objects/FileStream.h>
#include <quillview/objects/ResourceFile.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qv;

namespace {

// A record of a typical size: a few numbers and a caption.
class Sample : public BaseObject {
public:
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint16_t options = 0;
  std::string caption;

  // Leaves w, h and options at 0, so the records differ only in x, y and caption. Record 999 gets
  // x = 999 and y = 142, well within int16_t.
  Sample(int n, std::string text) : x(int16_t(n)), y(int16_t(n / 7)), caption(std::move(text)) {}
  // Members are initialized in the order they are declared, whatever the order of this list, so
  // the fields' declaration order decides the order of the reads. Moving a field above would make
  // this constructor disagree with store().
  explicit Sample(Stream& s)
      : x(s.readI16()), y(s.readI16()), w(s.readI16()), h(s.readI16()), options(s.readU16()),
        caption(s.readString()) {}
  // Must write the fields in the order the reading constructor takes them, with the same widths:
  // four signed 16-bit numbers, one unsigned, then the string.
  void store(Stream& s) const {
    s.writeI16(x);
    s.writeI16(y);
    s.writeI16(w);
    s.writeI16(h);
    s.writeU16(options);
    s.writeString(caption);
  }
};

// Called by each benchmark that stores or loads objects, since a filter may run any of them alone
// and the library may call a benchmark function several times; the flag lets only the first call
// register.
void registerOnce() {
  static bool done = false;
  if (!done) {
    done = true;
    static StreamRegistration sample = registrationFor<Sample>(30101);
    registerType(sample);
    registerCollections();
  }
}

// The process id keeps two benchmark processes running at once from writing over each other's
// files.
std::string benchFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("qv-bench-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// Spreads the keys so that they do not arrive in order: 0, 1 and 13 give Resource0, Resource7919
// and Resource2944. As 100003 is prime, no two values of i from 0 to 100002 share a key. The
// product would overflow an int above i = 271181.
std::string keyFor(int i) { return "Resource" + std::to_string(i * 7919 % 100003); }

constexpr int RecordCount = 1000;

void writeResourceFile(const std::string& path) {
  auto* rf = new ResourceFile(new BufferedFileStream(path, CreateFile, 4096));
  for (int i = 0; i < RecordCount; ++i) {
    Sample sample(i, "Caption of record " + std::to_string(i));
    rf->put(&sample, keyFor(i));
  }
  rf->destroy();
}

void BM_ResourceFileWrite(benchmark::State& state) {
  registerOnce();
  const std::string path = benchFile("write.rez");
  for (auto _ : state) {
    writeResourceFile(path);
  }
  // Every pass writes the same records, so the size of the last file stands for each one. It has
  // to be read before the file is removed.
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["file_bytes"] = bytes;
  state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * bytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ResourceFileWrite)->Unit(benchmark::kMillisecond);

void BM_ResourceFileRead(benchmark::State& state) {
  registerOnce();
  const std::string path = benchFile("read.rez");
  writeResourceFile(path);
  for (auto _ : state) {
    auto* rf = new ResourceFile(new BufferedFileStream(path, OpenForReading, 4096));
    for (int i = 0; i < RecordCount; ++i) {
      // Keys are asked for in the order they were written, not in sorted order. Each object got is
      // destroyed in the same pass, so that cost is part of the time.
      BaseObject* object = rf->get(keyFor(i));
      benchmark::DoNotOptimize(object);
      destroy(object);
    }
    // Checked before destroy(), because the stream is reached through rf. SkipWithError() does not
    // leave the loop body, so rf is still destroyed after an error.
    if (!rf->stream->ok()) {
      state.SkipWithError("stream error");
    }
    rf->destroy();
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["file_bytes"] = bytes;
  state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * bytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ResourceFileRead)->Unit(benchmark::kMillisecond);

std::vector<std::string> randomStrings(int n) {
  // The fixed seed gives each benchmark the same strings, so their figures describe the same data.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> length(4, 24);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string s(static_cast<size_t>(length(random)), ' ');
    for (char& c : s) {
      c = static_cast<char>(letter(random));
    }
    // The random part holds letters only, so the digits at the end are exactly i and two strings
    // can never be equal.
    out.push_back(s + std::to_string(i)); // unique
  }
  return out;
}

// `n` strings in as many collections as the 16,380 ceiling needs.
std::vector<StringCollection*> fill(const std::vector<std::string>& strings) {
  std::vector<StringCollection*> shelf;
  for (size_t i = 0; i < strings.size(); ++i) {
    // Starts a new collection at i = 0, 16380, 32760 and so on. 100,000 strings make six full
    // collections and a seventh of 1,720; each is sorted by itself, with no order across the
    // shelf.
    if (i % Collection::MaxCollectionSize == 0) {
      shelf.push_back(new StringCollection(Collection::MaxCollectionSize, 0));
    }
    shelf.back()->insertString(strings[i]);
  }
  return shelf;
}

void destroyAll(std::vector<StringCollection*>& shelf) {
  for (StringCollection* c : shelf) {
    c->destroy();
  }
  shelf.clear();
}

void BM_StringsInsertSorted(benchmark::State& state) {
  const auto strings = randomStrings(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto shelf = fill(strings);
    benchmark::DoNotOptimize(shelf.data());
    // Freeing the collections is kept out of the time, but must happen in every pass or the memory
    // would pile up.
    state.PauseTiming();
    destroyAll(shelf);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The smaller run fills exactly one collection.
BENCHMARK(BM_StringsInsertSorted)->Arg(16380)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StringsSearch(benchmark::State& state) {
  const auto strings = randomStrings(static_cast<int>(state.range(0)));
  auto shelf = fill(strings);
  const size_t perCollection = Collection::MaxCollectionSize;
  for (auto _ : state) {
    int found = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
      int16_t at = 0;
      // fill() put string i into collection i / 16380, so string 20000 is looked for in shelf[1]
      // only. Each search is for a string that was inserted.
      found += shelf[i / perCollection]->search(&strings[i], at) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  destroyAll(shelf);
}
BENCHMARK(BM_StringsSearch)->Arg(16380)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StringsStore(benchmark::State& state) {
  registerOnce();
  const auto strings = randomStrings(static_cast<int>(state.range(0)));
  auto shelf = fill(strings);
  const std::string path = benchFile("strings.stm");
  for (auto _ : state) {
    auto* s = new BufferedFileStream(path, CreateFile, 4096);
    for (StringCollection* c : shelf) {
      s->writeObject(c);
    }
    // Inside the timed loop, so finishing the file counts as part of storing.
    s->destroy();
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["file_bytes"] = bytes;
  state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * bytes));
  std::filesystem::remove(path);
  destroyAll(shelf);
}
BENCHMARK(BM_StringsStore)->Arg(16380)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StringsLoad(benchmark::State& state) {
  registerOnce();
  const auto strings = randomStrings(static_cast<int>(state.range(0)));
  auto shelf = fill(strings);
  const std::string path = benchFile("strings.stm");
  {
    auto* s = new BufferedFileStream(path, CreateFile, 4096);
    for (StringCollection* c : shelf) {
      s->writeObject(c);
    }
    s->destroy();
  }
  // Taken before destroyAll(), which empties the shelf; afterwards the count would be 0 and the
  // timed loop would read nothing.
  const size_t collections = shelf.size();
  destroyAll(shelf);
  for (auto _ : state) {
    auto* s = new BufferedFileStream(path, OpenForReading, 4096);
    std::vector<BaseObject*> loaded;
    for (size_t i = 0; i < collections; ++i) {
      // The number of objects is not written to the file, so exactly as many are read as were
      // stored above.
      loaded.push_back(s->readObject());
    }
    if (!s->ok()) {
      state.SkipWithError("stream error");
    }
    s->destroy();
    state.PauseTiming();
    for (BaseObject* o : loaded) {
      destroy(o);
    }
    state.ResumeTiming();
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["file_bytes"] = bytes;
  state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * bytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_StringsLoad)->Arg(16380)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
