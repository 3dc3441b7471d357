#pragma once
// The command's account of a run's content, for the person who started it.

#include <string>

namespace vistel::cli {

// What became of every file of the asset list in this run, e.g.
//   "27 files listed: 8 downloaded (not in the cache), 19 not asked for yet"
//   "27 files listed: 8 in the cache and unchanged, 19 not asked for yet"
//   "27 files listed (the stored list, offline): 8 from the cache, 19 not asked for yet"
// or "no asset list" before one was read. Main thread, after the downloads have ended.
[[nodiscard]] std::string AssetListReport();

}  // namespace vistel::cli
