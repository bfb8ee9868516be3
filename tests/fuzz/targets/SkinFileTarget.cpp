/*
 * Writes the bytes over the skin save in the temporary data folder and loads it through DataSaver,
 * trapping when a refused load still leaves records behind.
 */
#include <fstream>
#include <string>

#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/log/Log.h"
#include "skins/DataSaver.h"

namespace tb::fuzz {

int SkinFile(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  const std::filesystem::path file = FuzzRoot() / "data" / "skinData.txt";
  {
    // The block closes the stream, so the file is complete before the saver loads it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  DataSaver saver(file.string());
  SkinsDataJson records;
  if (!saver.TryLoad(records) && !records.containers.empty()) __builtin_trap();  // a failed read leaves nothing
  return 0;
}

}  // namespace tb::fuzz
