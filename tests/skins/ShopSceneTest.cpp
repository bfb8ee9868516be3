/*
 * Drives the skin shop end to end as a scene file wires it. The fixture builds the scene from
 * JSON, steps the world and looks objects up by path. The test then presses a buy button, reads
 * the results off labels, balance and materials, and builds the scene again in a new world to see
 * that the purchase was stored.
 */
#include <gtest/gtest.h>

#include "SkinsFixture.h"
#include "economy/MoneySystem.h"
#include "platform/json/Json.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "skins/SkinItem.h"

namespace tb {
namespace {

class ShopScene : public test::SkinsFixture {
 protected:
  void Load() {
    const std::string file = std::string(TB_SOURCE_DIR) + "/tests/skins/ShopScene.json";
    Result<std::string> text = ReadTextFile(file);
    ASSERT_TRUE(text) << text.error();
    Result<nlohmann::json> json = ParseJson(*text);
    ASSERT_TRUE(json) << json.error();
    auto built = SceneLoader::BuildScene(*json, file);
    ASSERT_TRUE(built) << built.error();
    Step();
  }
  // The path must exist in the scene, since the object found is dereferenced unchecked.
  template <class T> T* At(const char* path) { return world().FindObject(path)->GetComponent<T>(); }
  MaterialPtr Slot(const char* path, size_t i) { return At<MeshRenderer>(path)->sharedMaterials().at(i); }
};

// The shop as a scene file wires it: fields and references through the class declarations.
TEST_F(ShopScene, AScenesShopBuysAndTheNextRunWearsThePurchase) {
  Load();
  SkinMaster* master = SkinMaster::Instance();
  ASSERT_TRUE(master && master->isLoaded());
  EXPECT_EQ(At<Text>("Canvas/Shop/Desert/Price")->text(), "300");
  EXPECT_TRUE(At<Button>("Canvas/Shop/Desert/Buy")->interactable());
  EXPECT_FALSE(At<Button>("Canvas/Shop/Urban/Buy")->interactable());

  At<Button>("Canvas/Shop/Desert/Buy")->Press();
  // The balance was 500: 500 - 300 leaves 200.
  EXPECT_EQ(MoneySystem::Instance()->CurrentMoney(), 200);
  EXPECT_EQ(At<Text>("Canvas/Shop/Desert/Buy/Label")->text(), "Worn");
  EXPECT_EQ(Slot("Preview/LightTank", 1), Mat("Skin_Desert"));
  EXPECT_EQ(At<MeshRenderer>("Preview/LightTank")->materialNames()[1], "Skin_Desert");

  // Another run: the same scene restores the worn skin on the model.
  world_ = std::make_unique<World>();
  // With world and store both dropped, the second Load has only saved data to restore from.
  KeyValueStore::CloseInstance();
  Load();
  EXPECT_EQ(Slot("Preview/LightTank", 1), Mat("Skin_Desert"));
  // Nothing was bought for the heavy tank, so its slot 0 stays green.
  EXPECT_EQ(Slot("Preview/HeavyTank", 0), Mat("Skin_FactoryGreen"));
  EXPECT_EQ(At<Text>("Canvas/Shop/Desert/Buy/Label")->text(), "Worn");
}

}  // namespace
}  // namespace tb
