#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace tb::fuzz {

int KeyValueStore(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  // A folder of its own, emptied for every input: a damaged store is moved aside next to it.
  const std::filesystem::path folder = FuzzRoot() / "store";
  std::filesystem::remove_all(folder);
  const std::filesystem::path file = folder / "prefs.sqlite";
  WriteFuzzFile(file, data, size);
  Result<std::unique_ptr<tb::KeyValueStore>> store = tb::KeyValueStore::Open(file);
  if (!store) return 0;
  // Whatever was there, the store that opened reads, writes and reads back.
  (void)(*store)->GetInt("playerMoney");
  (void)(*store)->GetString("lang");
  (void)(*store)->HasKey("firstSave");
  if (!(*store)->SetInt("playerMoney", 1234) || (*store)->GetInt("playerMoney") != 1234) __builtin_trap();
  if (!(*store)->SetString("lang", "English") || (*store)->GetString("lang") != "English") __builtin_trap();
  if (!(*store)->DeleteKey("lang") || (*store)->HasKey("lang")) __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
