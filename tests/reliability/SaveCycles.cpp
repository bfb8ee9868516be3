/*
 * Runs a fixed series of saves in a process that can kill itself in the middle of one, and
 * computes from the cycle number alone what storage should hold afterwards. RunSaveCycles builds
 * the catalogue and a wallet over the data folder, calls RunCycle for each number and reports each
 * finished one through a descriptor. The functions for the expected state read no storage; they
 * share the tables and formulas RunCycle uses. A change to the order or the values of a cycle's
 * writes therefore has to be matched in them.
 */
#include "reliability/SaveCycles.h"

#include <unistd.h>

#include <csignal>
#include <memory>

#include "economy/DayliRewardStage.h"
#include "economy/MoneySystem.h"
#include "economy/Utility.h"
#include "layout_editor/LayoutSetupData.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "skins/DataSaver.h"
#include "skins/PrefabSkins.h"
#include "skins/SkinMaster.h"

namespace tb::test {
namespace {

struct AuthoredSkin {
  const char* name;
  bool owned;
  const char* material;
};
const std::vector<AuthoredSkin> kLightSkins = {
    {"Green", true, "Skin_FactoryGreen"}, {"Desert", false, "Skin_Desert"}, {"Winter", false, "Skin_Winter"},
    {"Urban", false, "Skin_Urban"}};
const std::vector<AuthoredSkin> kHeavySkins = {{"Green", true, "Skin_FactoryGreen"}, {"Desert", false, "Skin_Desert"}};
// Light skins bought in turn, one per cycle.
const char* const kBuyOrder[] = {"Desert", "Winter", "Urban", "Green"};

// Desert after even cycles, Green after odd ones. The negative test is needed because -1 % 2 is -1
// in C++, which would otherwise select Desert for the authored state.
const char* HeavyWorn(int cycle) { return cycle < 0 || cycle % 2 == 1 ? "Green" : "Desert"; }
const char* LightWorn(int cycle) { return cycle < 0 ? "Green" : kBuyOrder[cycle % 4]; }

int gKillAtRename = 0;
int gRenames = 0;
void KillBeforeRename(const std::filesystem::path&) {
  // The count rises before the comparison, so 1 kills at the first rename. SIGKILL cannot be
  // handled, so no destructor or exit handler gets to finish the write.
  if (++gRenames == gKillAtRename) ::raise(SIGKILL);
}

PrefabSkins* MakeModel(World& world, const std::string& name, const std::vector<AuthoredSkin>& skins) {
  GameObject* go = world.CreateObject(name + "Tank", nullptr);
  // Two slots, because each skin added below paints material index 1.
  go->AddComponent<MeshRenderer>()->SetMaterialNames({"Default", "Default"});
  auto* model = go->AddComponent<PrefabSkins>();
  SkinsContainer& c = *model->Skins();
  c.containerName = name;
  c.currentSkinIndex = 0;
  for (const AuthoredSkin& s : skins) c.skins.push_back({s.material, 1, s.name, s.owned});
  return model;
}

LayoutSetupData LayoutOf(int cycle) {
  LayoutSetupData setup;
  auto rect = std::make_shared<LayoutRectData>();
  // Cycle 3 gives position (3, -6) and opacity 0.75. Such small values are exact in a float, so
  // their JSON text carries no rounding noise.
  rect->AnchorPosition = {float(cycle), float(-2 * cycle)};
  rect->Opacity = 0.5f + float(cycle % 2) * 0.25f;
  setup.AddData("fire", rect, "harness");
  return setup;
}

void RunCycle(int k, SkinMaster& skins, MoneySystem& wallet) {
  skins.BuySkin("Light", kBuyOrder[k % 4]);
  skins.SetCurrentSkin("Heavy", HeavyWorn(k));
  // Measured from the money actually held, not from Wallet(k - 1), so repeating a cycle whose
  // money was already saved gives a delta of 0.
  const int delta = Wallet(k) - wallet.CurrentMoney();
  if (delta >= 0) wallet.AddMoney(delta);
  else wallet.SpendMoney(-delta);
  const DayliRewardStage stage = (k / kCalendarDays) % 2 == 0 ? DayliRewardStage::Collected : DayliRewardStage::Unlock;
  Utility::SetStageButtonDayliReward(k % kCalendarDays, stage);
  KeyValueStore::Instance().SetInt(Utility::DRC, k + 1);
  LayoutSetupData::SaveFor(kLayoutSetup, LayoutOf(k));
}

}  // namespace

SkinMaster* MakeCatalogue(World& world) {
  PrefabSkins* light = MakeModel(world, "Light", kLightSkins);
  PrefabSkins* heavy = MakeModel(world, "Heavy", kHeavySkins);
  auto* master = world.CreateObject("SkinMaster", nullptr)->AddComponent<SkinMaster>();
  master->prefabsWithSkin = {Ref<PrefabSkins>(light), Ref<PrefabSkins>(heavy)};
  return master;
}

// Gives 1000, 977, 954, then 1111 for cycles 0 to 3, so a run goes through both SpendMoney and
// AddMoney.
int Wallet(int cycle) { return cycle < 0 ? 0 : 1000 + 37 * cycle - (cycle % 3) * 60; }

std::string SkinFileAfter(int cycle, bool withHeavy) {
  SkinsDataJson records;
  // One more purchase per cycle until the four names run out: 2 after cycle 1 (Desert and Winter),
  // 4 from cycle 3 on.
  const int bought = cycle < 0 ? 0 : std::min(cycle + 1, 4);
  SkinsContainerJson& light = records.containers.emplace_back();
  light.containerName = "Light";
  for (const AuthoredSkin& s : kLightSkins) {
    bool owned = s.owned;
    for (int j = 0; j < bought; ++j) owned = owned || std::string(kBuyOrder[j]) == s.name;
    light.skins.push_back({s.name, owned});
  }
  light.currentSkin = LightWorn(cycle);
  SkinsContainerJson& heavy = records.containers.emplace_back();
  heavy.containerName = "Heavy";
  for (const AuthoredSkin& s : kHeavySkins) heavy.skins.push_back({s.name, s.owned});
  // RunCycle buys the Light skin first, so between the two writes Heavy still wears the previous
  // cycle's skin.
  heavy.currentSkin = HeavyWorn(withHeavy ? cycle : cycle - 1);
  return ToJson(records).value();
}

std::optional<int> DayStageAfter(int id, int cycle) {
  // Looks for the latest cycle that touched this day. For id 2 after cycle 10 that is 9, and 9 / 7
  // is 1, an odd week, so the day is Unlock.
  int last = -1;
  for (int j = 0; j <= cycle; ++j)
    if (j % kCalendarDays == id) last = j;
  if (last < 0) return std::nullopt;
  return (last / kCalendarDays) % 2 == 0 ? int(DayliRewardStage::Collected) : int(DayliRewardStage::Unlock);
}

std::optional<int> ClaimsAfter(int cycle) { return cycle < 0 ? std::nullopt : std::optional<int>(cycle + 1); }

std::optional<std::string> LayoutAfter(int cycle) {
  if (cycle < 0) return std::nullopt;
  return LayoutOf(cycle).ToJson().value();
}

void RunSaveCycles(const std::filesystem::path& dataDir, int first, int last, int reportFd, int killAtRename) {
  try {
    log::SetEchoToStderr(false);
    Paths::SetDataDir(dataDir);
    KeyValueStore::CloseInstance();
    gKillAtRename = killAtRename;
    SetBeforeRenameHookForTests(killAtRename > 0 ? &KillBeforeRename : nullptr);
    {
      World world;
      // Holds back the start of the components until the catalogue is linked and useSave is set.
      world.BeginBatch();
      SkinMaster* master = MakeCatalogue(world);
      auto* wallet = world.CreateObject("Wallet", nullptr)->AddComponent<MoneySystem>();
      wallet->useSave = true;
      world.EndBatch();
      world.Frame(0.025f);  // Start: the catalogue is written (first run) or restored
      for (int k = first; k <= last; ++k) {
        RunCycle(k, *master, *wallet);
        // Sent after the cycle's saves have returned, so a number received means a finished cycle.
        // A short or failed write exits with 4, distinct from 0 and 3.
        if (::write(reportFd, &k, sizeof k) != sizeof k) ::_exit(4);
      }
    }
    // The world is already gone here, so its teardown cannot write after the close. The close is
    // explicit because _exit runs no static destructors.
    KeyValueStore::CloseInstance();
    ::_exit(0);
  } catch (...) {
    ::_exit(3);
  }
}

}  // namespace tb::test
