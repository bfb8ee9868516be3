/*
 * Checks how the skin catalogue is loaded, bought from, saved and recovered. Most tests follow one
 * path: prepare the skin file and the key-value store, make the models, then start a master over
 * them and compare its answers with the file, the store's record, the log and the probe's
 * announcements. Replacing world_ stands for a restart, because file and store outlive it. What is
 * on disk must therefore be arranged before MakeMaster, and a log capture must be open by then to
 * see the messages of the start. The last test checks the camouflage materials by themselves.
 */
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "skins/DataSaver.h"
#include "skins/SkinMaterials.h"

namespace tb {
namespace {

using test::kAuthoredFile;

class SkinMasterTest : public test::SkinsFixture {};

// With neither flag nor file, the authored catalogue is saved and counts as loaded.
// MissingFileOnALaterRunIsResaved differs only in having the flag set, and there the same missing
// file is a load error.
TEST_F(SkinMasterTest, FirstRunWritesTheAuthoredCatalogueAndAnnouncesItOnce) {
  MakeCatalogueModels();
  log::Capture log;
  SkinMaster* master = MakeMaster({light_, heavy_});

  EXPECT_TRUE(master->isLoaded());
  EXPECT_EQ(ReadSkinFile(), kAuthoredFile);
  EXPECT_EQ(KeyValueStore::Instance().GetInt("firstSave", -1), 1);
  EXPECT_EQ(probe_->loaded, 1);
  EXPECT_TRUE(probe_->changed.empty());
  EXPECT_TRUE(log.Contains("Saved"));
  EXPECT_TRUE(log.Contains(SkinFile().string()));
  // The catalogue holds the models' own containers, each wearing its authored skin.
  ASSERT_EQ(master->skins().containers.size(), 2u);
  // This compares shared pointers, not contents: the master must hold the very container the model
  // uses, so that a change through one is seen by the other.
  EXPECT_EQ(master->skins().containers[0], light_->Skins());
  EXPECT_EQ(master->GetSkin("Heavy")->CurrentSkin()->skinName, "Green");

  // Ten more steps must not repeat the announcement.
  Step(10);
  EXPECT_EQ(probe_->loaded, 1);
}

// The key-value store deleted or damaged ("firstSave" gone) while the skin file is whole: the
// file's purchases stay, and the store gets its record and its flag back.
TEST_F(SkinMasterTest, ClearedKeyStoreKeepsThePurchasesOfAnIntactFile) {
  // The file names one model and one skin, fewer than the catalogue has. A freshly serialised
  // catalogue would differ from it, so the two comparisons with this text below show that the file
  // was left alone and that the record is its exact copy.
  const std::string file =
      R"({"containers":[{"skins":[{"skinName":"Desert","isOpened":true}],"containerName":"Light","currentSkin":"Desert"}]})"
      "\n";
  WriteSkinFile(file);
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  ASSERT_TRUE(master->isLoaded());
  EXPECT_TRUE(master->SkinIsOpened("Light", "Desert"));
  EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Desert");
  EXPECT_EQ(ReadSkinFile(), file);
  EXPECT_EQ(KeyValueStore::Instance().GetString(SkinMaster::kRecordKey), file);
  EXPECT_EQ(KeyValueStore::Instance().GetInt("firstSave", -1), 1);
}

// A damaged file is set aside as skinData.txt.corrupt-<n> and the purchases come back from the
// store's record; the file is written again from it.
TEST_F(SkinMasterTest, ADamagedFileIsSetAsideAndThePurchasesComeBackFromTheStore) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  ASSERT_TRUE(master->BuySkin("Light", "Winter"));
  const std::string saved = ReadSkinFile();
  // Each pass cuts the text at a different length, so the two set-aside files cannot be confused.
  // The first one is left in place, which forces the second pass on to the next free number,
  // .corrupt-2.
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const std::string damaged = saved.substr(0, saved.size() / 2 + size_t(n));
    WriteSkinFile(damaged);
    // The old world goes before the new master starts; a master still alive would make the new one
    // remove itself.
    world_ = std::make_unique<World>();
    MakeCatalogueModels();
    log::Capture log;
    master = MakeMaster({light_, heavy_});
    ASSERT_TRUE(master->isLoaded());
    EXPECT_TRUE(master->SkinIsOpened("Light", "Winter"));
    EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Winter");
    // This message belongs to the fallback on the authored catalogue, which would lose the
    // purchase. A restore from the record must not take that path.
    EXPECT_FALSE(log.Contains("Load error! Resaving..."));
    EXPECT_TRUE(log.Contains("skinData.txt.corrupt-" + std::to_string(n)));
    EXPECT_EQ(ReadSkinFile(), saved);
    auto aside = ReadTextFile(SkinFile().string() + ".corrupt-" + std::to_string(n));
    ASSERT_TRUE(aside) << aside.error();
    EXPECT_EQ(*aside, damaged);
  }
}

// A purchase whose store transaction did not commit (the program died inside it) leaves no
// trace in the store or the file; one that committed before the file was renamed is completed
// from the store's record at the next start.
TEST_F(SkinMasterTest, TheFileFollowsTheStoresRecord) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  {
    // The scope ends without Commit, so the purchase is rolled back. The checks after the block
    // see both the file and the record as they were before it.
    KeyValueStore::Transaction purchase(KeyValueStore::Instance());
    ASSERT_TRUE(master->BuySkin("Heavy", "Desert"));
    EXPECT_EQ(ReadSkinFile(), kAuthoredFile) << "the file waits for the commit";
  }
  EXPECT_EQ(ReadSkinFile(), kAuthoredFile);
  EXPECT_EQ(KeyValueStore::Instance().GetString(SkinMaster::kRecordKey), kAuthoredFile);

  {
    KeyValueStore::Transaction purchase(KeyValueStore::Instance());
    ASSERT_TRUE(master->BuySkin("Heavy", "Desert"));
    ASSERT_TRUE(purchase.Commit());
  }
  // Read after the commit, when the file may follow. It must match the record byte for byte, as
  // the record is what a later start rebuilds the file from.
  const std::string bought = ReadSkinFile();
  EXPECT_NE(bought, kAuthoredFile);
  EXPECT_EQ(KeyValueStore::Instance().GetString(SkinMaster::kRecordKey), bought);

  WriteSkinFile(kAuthoredFile);  // as if the rename after the commit never happened
  world_ = std::make_unique<World>();
  MakeCatalogueModels();
  master = MakeMaster({light_, heavy_});
  EXPECT_TRUE(master->SkinIsOpened("Heavy", "Desert"));
  EXPECT_EQ(ReadSkinFile(), bought);
}

// The file's fields may come in any order (Medium has its name first, Light has it last), and
// extra ones such as version and price do no harm.
TEST_F(SkinMasterTest, LoadRestoresOwnershipAndWornSkinsSkippingUnknownNames) {
  MarkNotFirstRun();
  WriteSkinFile(
      "\xEF\xBB\xBF"  // a byte-order mark is accepted
      R"({"version":7,"containers":[)"
      R"({"containerName":"Medium","skins":[{"skinName":"Desert","isOpened":true}],"currentSkin":"Desert"},)"
      R"({"skins":[{"skinName":"Desert","isOpened":true,"price":3},{"skinName":"Gold","isOpened":true},)"
      R"({"skinName":"Green","isOpened":false}],"containerName":"Light","currentSkin":"Desert"}]})");
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});

  ASSERT_TRUE(master->isLoaded());
  EXPECT_EQ(probe_->loaded, 1);
  EXPECT_TRUE(master->SkinIsOpened("Light", "Desert"));
  // isOpened false in the file never takes away an authored ownership.
  EXPECT_TRUE(master->SkinIsOpened("Light", "Green"));
  EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Desert");
  // A model missing from the file keeps its authored state; unknown names answer false.
  EXPECT_EQ(master->GetSkin("Heavy")->CurrentSkin()->skinName, "Green");
  EXPECT_FALSE(master->SkinIsOpened("Heavy", "Desert"));
  // The file calls Gold opened, but the authored Light container has no such skin, so the entry is
  // dropped rather than added.
  EXPECT_FALSE(master->SkinIsOpened("Light", "Gold"));
  EXPECT_FALSE(master->SkinIsOpened("Medium", "Desert"));
  EXPECT_EQ(master->FindContainer("Medium"), -1);
  // Loading writes nothing back.
  EXPECT_NE(ReadSkinFile().find("Medium"), std::string::npos);
}

TEST_F(SkinMasterTest, EmptyOrUnknownCurrentSkinKeepsTheAuthoredWornSkin) {
  MarkNotFirstRun();
  WriteSkinFile(R"({"containers":[{"containerName":"Light","currentSkin":""},)"
                R"({"containerName":"Heavy","currentSkin":"Gold"}]})");
  // Desert, at index 1, is the authored worn skin here. Were it index 0, a fallback to the first
  // skin would pass for keeping the authored one.
  light_ = MakeModel("LightTank", "Light", {{"Green", true}, {"Desert", true}}, 1);
  heavy_ = MakeModel("HeavyTank", "Heavy", {{"Green", true}, {"Desert", true}}, 1);
  SkinMaster* master = MakeMaster({light_, heavy_});
  ASSERT_TRUE(master->isLoaded());
  EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Desert");
  EXPECT_EQ(master->GetSkin("Heavy")->CurrentSkin()->skinName, "Desert");
}

TEST_F(SkinMasterTest, BuySkinOwnsWearsSavesAndAnnouncesTheContainer) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});

  EXPECT_TRUE(master->BuySkin("Heavy", "Desert"));
  EXPECT_EQ(probe_->changed, std::vector<std::string>{"Heavy"});
  const std::string file = ReadSkinFile();
  // The match fixes the order of the fields and relies on Desert being the last skin of its
  // container.
  EXPECT_NE(file.find(R"({"skinName":"Desert","isOpened":true}],"containerName":"Heavy","currentSkin":"Desert"})"),
            std::string::npos)
      << file;
  // The first newline is also the last character, so the file holds no other.
  EXPECT_EQ(file.find('\n'), file.size() - 1);  // one line

  // Wearing does not check ownership; unknown names change nothing.
  master->SetCurrentSkin("Light", "Urban");
  EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Urban");
  EXPECT_FALSE(master->SkinIsOpened("Light", "Urban"));
  EXPECT_FALSE(master->BuySkin("Light", "Gold"));
  EXPECT_FALSE(master->BuySkin("Medium", "Green"));
  master->SetCurrentSkin("Light", "Gold");
  // Two entries for five calls: the purchase and the change to Urban. The three calls with Gold or
  // Medium announced nothing.
  EXPECT_EQ(probe_->changed, (std::vector<std::string>{"Heavy", "Light"}));

  // A later run restores both.
  world_ = std::make_unique<World>();
  MakeCatalogueModels();
  master = MakeMaster({light_, heavy_});
  EXPECT_TRUE(master->SkinIsOpened("Heavy", "Desert"));
  EXPECT_EQ(master->GetSkin("Heavy")->CurrentSkin()->skinName, "Desert");
  // Urban was worn but never bought; loading does not check ownership either.
  EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Urban");
}

TEST_F(SkinMasterTest, DuplicateContainerNamesResolveToTheFirst) {
  PrefabSkins* first = MakeModel("A", "Twin", {{"Green", true}, {"Desert", false}});
  PrefabSkins* second = MakeModel("B", "Twin", {{"Desert", true}});
  SkinMaster* master = MakeMaster({first, second});
  EXPECT_EQ(master->FindContainer("Twin"), 0);
  EXPECT_EQ(master->GetSkin("Twin"), first->Skins().get());
  EXPECT_EQ(SkinMaster::FindSkin("Desert", *master->GetSkin("Twin")), 1);
  // The second model's own container had Desert opened, so an answer of true would mean that the
  // lookup went past the first match.
  EXPECT_FALSE(master->SkinIsOpened("Twin", "Desert"));
  EXPECT_TRUE(master->BuySkin("Twin", "Desert"));
  EXPECT_TRUE(first->Skins()->skins[1].isOpened);
  // The second model adopted the first container of its name.
  EXPECT_EQ(second->Skins(), first->Skins());
}

TEST_F(SkinMasterTest, ClearOwnsAndWearsOnlyTheFirstSkin) {
  SkinsContainer c;
  c.skins = {{"", 0, "A", false}, {"", 0, "B", true}, {"", 0, "C", true}};
  // Wearing the last skin beforehand makes the move to index 0 visible.
  c.SetCurrentSkin(2);
  c.Clear();
  EXPECT_TRUE(c.skins[0].isOpened);
  EXPECT_FALSE(c.skins[1].isOpened);
  EXPECT_FALSE(c.skins[2].isOpened);
  EXPECT_EQ(c.CurrentSkin(), &c.skins[0]);
  // Three skins have the indices 0 to 2, so 3 is just out of range and stands for no worn skin.
  c.SetCurrentSkin(3);
  EXPECT_EQ(c.CurrentSkin(), nullptr);
  // A container without a worn skin is saved with currentSkin "".
  SkinsData data;
  data.containers.push_back(std::make_shared<SkinsContainer>(c));
  EXPECT_EQ(DataSaver::ToRecords(data).containers[0].currentSkin, "");
}

TEST_F(SkinMasterTest, HostileFilesAreReplacedByTheAuthoredCatalogue) {
  struct Case {
    const char* what;
    // A string carries its length, so a case can contain a NUL byte, which would cut a plain C
    // string short.
    std::string bytes;
  };
  // The 200 brackets are balanced, so only the depth can be the reason to refuse this file.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // The padding alone is kMaxFileBytes long, and the text around it takes the file over the limit.
  // It is otherwise well-formed JSON.
  const std::string huge = R"({"containers":[],"pad":")" + std::string(DataSaver::kMaxFileBytes, 'x') + "\"}";
  const std::string authored = kAuthoredFile;
  const Case cases[] = {
      {"truncated", authored.substr(0, authored.size() / 2)},
      {"not JSON", "skins: Green, Desert"},
      {"empty", ""},
      {"byte-order mark alone", "\xEF\xBB\xBF"},
      {"huge", huge},
      {"deep nesting", R"({"containers":)" + deep + "}"},
      {"wrong kinds", R"({"containers":[{"skins":"Green","containerName":"Light"}]})"},
      {"not an object", "[1,2,3]"},
      {"invalid UTF-8 and NUL", std::string("{\"containers\":[{\"containerName\":\"\xff\0\"}]}", 36)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world_ = std::make_unique<World>();
    MarkNotFirstRun();
    // With a record from an earlier pass the file would be restored from the store, and the
    // authored fallback would not be reached.
    KeyValueStore::Instance().DeleteKey(SkinMaster::kRecordKey);  // a store without the record
    WriteSkinFile(c.bytes);
    MakeCatalogueModels();
    log::Capture log;
    SkinMaster* master = MakeMaster({light_, heavy_});
    EXPECT_TRUE(log.Contains("Load error! Resaving...")) << c.what;
    EXPECT_GE(log.Count(log::Level::Error), 1);
    // The run that replaces the file does not count as loaded and announces nothing, although the
    // file is good again by then.
    EXPECT_FALSE(master->isLoaded());
    EXPECT_EQ(probe_->loaded, 0);
    EXPECT_EQ(ReadSkinFile(), kAuthoredFile);
    // The damaged bytes are kept aside.
    auto aside = ReadTextFile(SkinFile().string() + ".corrupt-1");
    EXPECT_TRUE(aside && *aside == c.bytes);
    // Removed so that the next case starts at number 1 again; otherwise its bytes would go to
    // .corrupt-2.
    std::filesystem::remove(SkinFile().string() + ".corrupt-1");
    // The file written is one that loads.
    SkinsDataJson records;
    EXPECT_TRUE(master->saver().TryLoad(records));
    EXPECT_EQ(records.containers.size(), 2u);
  }
}

TEST_F(SkinMasterTest, MissingFileOnALaterRunIsResaved) {
  MarkNotFirstRun();
  MakeCatalogueModels();
  log::Capture log;
  SkinMaster* master = MakeMaster({light_, heavy_});
  EXPECT_TRUE(log.Contains("Load error! Resaving..."));
  EXPECT_FALSE(master->isLoaded());
  EXPECT_EQ(ReadSkinFile(), kAuthoredFile);
}

// The save replaces the file atomically: while the new content is on its way, the old file is
// still whole, so an interrupted save loses nothing.
TEST_F(SkinMasterTest, SaveReplacesTheFileAtomically) {
  MakeCatalogueModels();
  SkinMaster* master = MakeMaster({light_, heavy_});
  // Static, because the hook is a lambda without captures and can reach only variables of static
  // storage.
  static std::string seenDuringWrite;
  static std::filesystem::path file;
  file = SkinFile();
  SetBeforeRenameHookForTests([](const std::filesystem::path&) {
    auto r = ReadTextFile(file);
    seenDuringWrite = r ? *r : r.error();
  });
  EXPECT_TRUE(master->BuySkin("Light", "Winter"));
  // The hook outlives this test unless cleared, and would run on the saves of later tests in the
  // same process.
  SetBeforeRenameHookForTests(nullptr);
  EXPECT_EQ(seenDuringWrite, kAuthoredFile);
  EXPECT_NE(ReadSkinFile().find(R"("currentSkin":"Winter")"), std::string::npos);
}

TEST_F(SkinMasterTest, ALaterMasterRemovesItselfAndTheFirstSurvivesSceneChanges) {
  MakeCatalogueModels();
  SkinMaster* first = MakeMaster({light_, heavy_});
  // The master has left the scene it was made in: it has id 0, not the active scene's. That is why
  // unloading the active scene below does not take it along.
  EXPECT_EQ(first->gameObject().sceneId(), 0);

  world().BeginBatch();
  GameObject* other = Make("SecondMaster");
  other->AddComponent<SkinMaster>();
  world().EndBatch();
  Step();
  EXPECT_EQ(SkinMaster::Instance(), first);
  EXPECT_EQ(world().FindObject("SecondMaster"), nullptr);
  // The second master must go without announcing a load of its own.
  EXPECT_EQ(probe_->loaded, 1);

  world().UnloadScene(world().activeSceneId());
  EXPECT_EQ(SkinMaster::Instance(), first);
  EXPECT_TRUE(first->isLoaded());
}

TEST(SkinMaterials, EveryCamouflageHasAMaterialOverItsTexture) {
  for (std::string_view name : SkinMaterialNames()) {
    MaterialPtr m = AssetLibrary::Instance().FindMaterial(name);
    ASSERT_TRUE(m) << name;
    EXPECT_EQ(m->name(), name);
    EXPECT_TRUE(m->mainTexture()) << name;
  }
  // Two names must lead to two textures; one shared placeholder would pass the loop above.
  EXPECT_NE(AssetLibrary::Instance().FindMaterial("Skin_Desert")->mainTexture(),
            AssetLibrary::Instance().FindMaterial("Skin_Winter")->mainTexture());
}

}  // namespace
}  // namespace tb
