// Times the songs catalogue as the report program uses it: Load of a
// 100,000-song Songs.db, BuildView(1), and 100,000 FindRecord calls, beside
// `cat` of the same file. Usage: catalogue_bench WORK_FOLDER [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui_hooks.h"
#include "recdb/songs_database.h"

namespace {

// The number of songs written and of lookups made; FileName's prefixes and the key order both run
// modulo it.
constexpr int kSongs = 100000;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// 7919 shares no factor with 100,000, so the six-digit prefixes take every value once, in an order
// unlike the record order: song 1 is 007919_song_number_1.mp3.
std::string FileName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "%06d_song_number_%d.mp3", (i * 7919) % kSongs, i);
  return name;
}

// Processor time of this process (user and system: the page faults of a load
// are system time), seconds.
double Cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Takes its vector by value, so sorting leaves the caller's order alone; for an even count it
// returns the upper of the two middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: catalogue_bench WORK_FOLDER [RUNS]\n");
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string path = std::string(argv[1]) + "/Songs.db";
  {
    // The catalogue is filled and saved inside this block, so the writing database is gone before
    // any timed run loads the file.
    SongsDatabase db(nullptr);
    for (int i = 0; i < kSongs; ++i) {
      // Results are ORed together, so a failure in any of the six calls stops the fill.
      int rc = db.AddRecord();
      rc |= db.SetFieldText(0, i, kSongArtist, ("Artist " + std::to_string(i % 997)).c_str());
      rc |= db.SetFieldText(0, i, kSongTitle, ("Title of song " + std::to_string(i)).c_str());
      rc |= db.SetFieldText(0, i, kSongCompilation, "Compilation");
      rc |= db.SetFieldText(0, i, kSongFile, FileName(i).c_str());
      rc |= db.SetFieldText(0, i, kSongMedia, i % 10 == 0 ? "B" : "C");
      rc |= db.SetFieldText(0, i, 1022, "3:25.500");
      if (rc != 0) {
        std::fprintf(stderr, "cannot fill the catalogue: %s\n",
                     RecordDatabaseErrorText(db.lastError()));
        return 1;
      }
    }
    if (db.Save(path.c_str(), 0) != 0) {
      std::fprintf(stderr, "cannot save %s\n", path.c_str());
      return 1;
    }
  }
  std::vector<std::string> keys;
  for (int i = 0; i < kSongs; ++i) {
    // 31 shares no factor with 100,000, so each file name is the base of exactly one key, in a
    // scattered order; every third key is upper-cased, and every fiftieth, 2,000 in all, gets an
    // x.
    std::string k = FileName((i * 31) % kSongs);
    if (i % 3 == 0) std::transform(k.begin(), k.end(), k.begin(), ::toupper);
    if (i % 50 == 0) k += "x";  // not in the catalogue
    keys.push_back(k);
  }
  std::vector<double> load, view, find, cat, loadCpu, viewCpu, findCpu;
  int found = 0;
  for (int r = 0; r < runs; ++r) {
    SongsDatabase db(nullptr);
    auto t = std::chrono::steady_clock::now();
    double c = Cpu();
    if (db.Load(path.c_str()) != 0) return 1;
    load.push_back(Seconds(t));
    loadCpu.push_back(Cpu() - c);
    t = std::chrono::steady_clock::now();
    c = Cpu();
    db.BuildView(1);
    view.push_back(Seconds(t));
    viewCpu.push_back(Cpu() - c);
    t = std::chrono::steady_clock::now();
    c = Cpu();
    found = 0;
    // The comparison adds 1 for each key whose FindRecord result is not negative.
    for (const std::string& k : keys) found += db.FindRecord(kSongsOnlineView, kSongFile, k.c_str()) >= 0;
    find.push_back(Seconds(t));
    findCpu.push_back(Cpu() - c);
    t = std::chrono::steady_clock::now();
    // Reading the same file with cat gives a wall-time baseline for the bytes alone.
    if (std::system(("cat '" + path + "' > /dev/null").c_str()) != 0) return 1;
    cat.push_back(Seconds(t));
  }
  std::printf("songs %d, found %d of %zu lookups, %d runs (medians)\n", kSongs, found, keys.size(),
              runs);
  std::printf("phase          wall      cpu\n");
  std::printf("Load           %.4f s  %.4f s\n", Median(load), Median(loadCpu));
  std::printf("BuildView(1)   %.4f s  %.4f s\n", Median(view), Median(viewCpu));
  std::printf("FindRecord x%zu %.4f s  %.4f s\n", keys.size(), Median(find), Median(findCpu));
  std::vector<double> total, totalCpu;
  // Each run's three phases are added before the median is taken, so the total is the median of
  // the sums rather than a sum of medians.
  for (size_t r = 0; r < load.size(); ++r) {
    total.push_back(load[r] + view[r] + find[r]);
    totalCpu.push_back(loadCpu[r] + viewCpu[r] + findCpu[r]);
  }
  std::printf("all three      %.4f s  %.4f s\n", Median(total), Median(totalCpu));
  std::printf("cat            %.4f s  (wall)\n", Median(cat));
  return 0;
}
