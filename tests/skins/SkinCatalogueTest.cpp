// The authored catalogue as a data asset: read through the containers' field declaration, with
// errors that name the field; the repository's catalogue; a master that takes its containers
// from the asset after those of its models.
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "platform/log/Log.h"
#include "skins/SkinCatalogueAsset.h"

namespace tb {
namespace {

// The first container and its first skin give each field a value other than its default, so a
// field the parser skipped would show. The second skin and the second container leave fields out
// to check the defaults.
TEST(SkinCatalogueAsset, ReadsEveryFieldOfContainersAndSkins) {
  auto read = SkinCatalogueAsset::Parse(
      R"({"containers": [{"containerName": "A", "currentSkinIndex": 1, "skins": [
           {"skinName": "X", "skinMaterial": "Skin_Desert", "materialIndex": 2, "isOpened": true},
           {"skinName": "Y"}]}, {"containerName": "B"}]})",
      "cat.json");
  // Stops the test on failure, because the lines below dereference the result.
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 2u);
  const SkinsContainer& a = *(*read)[0];
  EXPECT_EQ(a.containerName, "A");
  EXPECT_EQ(a.currentSkinIndex, 1);
  ASSERT_EQ(a.skins.size(), 2u);
  EXPECT_EQ(a.skins[0].skinName, "X");
  EXPECT_EQ(a.skins[0].skinMaterial, "Skin_Desert");
  EXPECT_EQ(a.skins[0].materialIndex, 2);
  EXPECT_TRUE(a.skins[0].isOpened);
  EXPECT_EQ(a.skins[1].skinName, "Y");
  EXPECT_FALSE(a.skins[1].isOpened) << "absent fields keep their defaults";
  EXPECT_EQ(a.skins[1].materialIndex, 0);
  EXPECT_EQ((*read)[1]->containerName, "B");
  EXPECT_TRUE((*read)[1]->skins.empty());
}

TEST(SkinCatalogueAsset, BadTextIsRefusedNamingTheFileAndTheField) {
  // One broken text and a fragment its error has to contain. Where the fault lies inside the
  // structure, the fragment is a path with indices, such as containers[0].skins[0].isOpened, so an
  // author can find the entry in a long file.
  struct Case {
    const char* text;
    const char* names;
  };
  for (const Case& c : {
           Case{"{\"containers\": [", "not valid JSON"},
           Case{R"([1, 2])", "\"containers\""},
           Case{R"({"containers": {}})", "containers: expects an array"},
           Case{R"({"containers": [], "extra": 1})", "extra: is not a field"},
           Case{R"({"containers": [3]})", "containers[0]: expects an object"},
           Case{R"({"containers": [{"colour": "red"}]})", "containers[0].colour: is not a field"},
           Case{R"({"containers": [{"containerName": 7}]})", "containers[0].containerName: expects a string"},
           Case{R"({"containers": [{"currentSkinIndex": 1.5}]})", "containers[0].currentSkinIndex: expects a whole"},
           Case{R"({"containers": [{"skins": [{"isOpened": "yes"}]}]})", "containers[0].skins[0].isOpened: expects true"},
           Case{R"({"containers": [{"skins": [{"skinName": "X", "price": 3}]}]})", "containers[0].skins[0].price"},
           Case{R"({"containers": [{"skins": ["X"]}]})", "containers[0].skins[0]"},
       }) {
    SCOPED_TRACE(c.text);
    auto read = SkinCatalogueAsset::Parse(c.text, "cat.json");
    ASSERT_FALSE(read);
    // The name handed to Parse has to turn up in each error, even where the text is not JSON and
    // there is no field to name.
    EXPECT_NE(read.error().find("cat.json"), std::string::npos) << read.error();
    EXPECT_NE(read.error().find(c.names), std::string::npos) << read.error();
  }
}

// Pins the names and the order in the game's own asset. Saves refer to containers and skins by
// name, and loading skips names it does not know, so a renamed entry would lose its owner's
// purchase.
TEST(SkinCatalogueAsset, TheGamesCatalogueHasThreeModelsWithFourCamouflagesEach) {
  auto read = SkinCatalogueAsset::Load();
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 3u);
  const char* const models[] = {"LightTank", "MediumTank", "HeavyTank"};
  const char* const skins[] = {"FactoryGreen", "Desert", "Winter", "Urban"};
  const char* const materials[] = {"Skin_FactoryGreen", "Skin_Desert", "Skin_Winter", "Skin_Urban"};
  for (size_t m = 0; m < 3; ++m) {
    const SkinsContainer& c = *(*read)[m];
    SCOPED_TRACE(c.containerName);
    EXPECT_EQ(c.containerName, models[m]);
    // Checked before the next line dereferences it: a worn index outside the list gives null.
    ASSERT_NE(c.CurrentSkin(), nullptr);
    EXPECT_EQ(c.CurrentSkin()->skinName, "FactoryGreen") << "factory green is worn";
    ASSERT_EQ(c.skins.size(), 4u);
    for (size_t s = 0; s < 4; ++s) {
      EXPECT_EQ(c.skins[s].skinName, skins[s]);
      EXPECT_EQ(c.skins[s].skinMaterial, materials[s]);
      // Shows that the material name in the asset leads to a real material; comparing the strings
      // alone would not notice a missing one.
      EXPECT_NE(c.skins[s].material(), nullptr);
      EXPECT_EQ(c.skins[s].materialIndex, 0) << "the painted slot of every model part";
      EXPECT_EQ(c.skins[s].isOpened, s == 0) << "only factory green is owned at first";
    }
  }
}

class SkinCatalogueMaster : public test::SkinsFixture {};

TEST_F(SkinCatalogueMaster, AssetContainersFollowTheModelsExceptNamesTheModelsTook) {
  // One skin here against four for the same name in the asset, so the size check below can tell
  // which container was kept and that the two were not merged.
  PrefabSkins* light = MakeModel("Light_Model", "LightTank", {{"Green", true, "Skin_FactoryGreen", 0}}, 0, 1);
  // A model that names its container only: it wears what the asset authors for it.
  PrefabSkins* medium = MakeModel("Medium_Model", "MediumTank", {}, 0, 1);
  // The batch keeps the master from starting before its model list and its catalogue name are set.
  world().BeginBatch();
  auto* master = Make("SkinMaster")->AddComponent<SkinMaster>();
  // Only the light model is listed. The medium one has to find its container by name, without the
  // master being told of it.
  master->prefabsWithSkin.emplace_back(light);
  master->catalogue = "SkinCatalogue";
  world().EndBatch();
  Step();
  ASSERT_TRUE(master->isLoaded());
  const auto& containers = master->skins().containers;
  // One container from the listed model plus three from the asset makes four, less the asset's
  // LightTank, whose name is already taken.
  ASSERT_EQ(containers.size(), 3u);
  EXPECT_EQ(containers[0], light->Skins()) << "the model's own container comes first";
  EXPECT_EQ(containers[0]->skins.size(), 1u);
  EXPECT_EQ(containers[1]->containerName, "MediumTank");
  EXPECT_EQ(containers[2]->containerName, "HeavyTank");
  EXPECT_EQ(medium->Skins(), containers[1]) << "the model adopted the asset's container";
  EXPECT_EQ(medium->GetComponent<MeshRenderer>()->sharedMaterials()[0], Mat("Skin_FactoryGreen"));
  ASSERT_TRUE(master->BuySkin("MediumTank", "Winter"));
  // The purchase names a container and not a model; it reaches this renderer because model and
  // catalogue share one container object.
  EXPECT_EQ(medium->GetComponent<MeshRenderer>()->sharedMaterials()[0], Mat("Skin_Winter"));
  // The text spans two neighbouring fields, so it also depends on their order in the file and on
  // the compact form without spaces.
  EXPECT_NE(ReadSkinFile().find(R"("containerName":"MediumTank","currentSkin":"Winter")"), std::string::npos);
}

TEST_F(SkinCatalogueMaster, ABadAssetIsLoggedAndTheModelsAloneFormTheCatalogue) {
  // One name has no asset behind it, the other is a path that leads to a scene instead of a
  // catalogue.
  for (const char* name : {"NoSuchCatalogue", "../scenes/Menu"}) {
    SCOPED_TRACE(name);
    // Opened anew in each pass and before the master starts, so the count of errors below belongs
    // to this name alone.
    log::Capture log;
    PrefabSkins* light = MakeModel("Light_Model", "LightTank", {{"Green", true, "Skin_FactoryGreen", 0}}, 0, 1);
    world().BeginBatch();
    GameObject* go = Make("SkinMaster");
    auto* master = go->AddComponent<SkinMaster>();
    master->prefabsWithSkin.emplace_back(light);
    master->catalogue = name;
    world().EndBatch();
    Step();
    EXPECT_TRUE(log.Contains("SkinMaster.catalogue")) << "the error names the field";
    EXPECT_EQ(log.Count(log::Level::Error), 1);
    // The error does not stop the start: the master still loads, with the listed model's container
    // as its whole catalogue.
    ASSERT_TRUE(master->isLoaded());
    EXPECT_EQ(master->skins().containers.size(), 1u);
    // Clears the master and its model for the next pass, since a second master removes itself
    // while a first one lives. The Step lets the destruction take place.
    Destroy(go);
    Destroy(&light->gameObject());
    Step();
  }
}

}  // namespace
}  // namespace tb
