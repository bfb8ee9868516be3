/*
 * Each frame the input step pumps the SDK, then mirrors the SDK's card view into a canvas built on
 * first use, and finally handles the notice line. Card and notice are persistent objects that are
 * switched on and off instead of being rebuilt. Wording goes through one lookup, which tries the
 * program's text source before the built-in English. The text source, the waiting notice key and
 * the current SDK pointer are shared by the whole program, while what is on screen is tracked per
 * system.
 */
#include "platform/ads/AdSystem.h"

#include <cmath>


#include "platform/ads/AdPacing.h"
#include "platform/object/SessionStatics.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextFormat.h"

namespace tb {
namespace {
// Not an owner: the AdSystem holding the SDK sets this and clears it again on destruction.
AdSdk* gCurrent = nullptr;
AdSystem::TextSource& Source() {
  static AdSystem::TextSource source;
  return source;
}

struct CardDefault {
  std::string_view key;
  std::string_view text;
};
constexpr CardDefault kCardDefaults[] = {
    {"ads.advertisement", "Advertisement"}, {"ads.rewarded", "Rewarded advertisement"},
    {"ads.closes_in", "Closes in {0} s"},   {"ads.reward_in", "Reward in {0} s"},
    {"ads.close", "Close"},
    {"ads.unavailable", "No advert available, try again later"},
};

// The key of a notice asked for and not shown yet (empty: none).
std::string& PendingNotice() {
  static std::string key;
  return key;
}
// Registered during static initialisation, so a notice still waiting when the session statics are
// reset is not shown in the next session.
const bool kNoticeReset = AddSessionStaticReset([] { PendingNotice().clear(); });

// A widget node stretched over its parent (with margins in canvas units) or, with size, a box
// anchored at anchor.
RectTransform& Node(World& world, const char* name, Transform* parent) {
  // The object is created with RectTransform as its transform class, which is what makes the cast
  // below valid.
  GameObject* go = world.CreateObject(name, parent, &RectTransform::StaticClass());
  return static_cast<RectTransform&>(go->transform());
}
void Stretch(RectTransform& r) {
  r.SetAnchorMin({0, 0});
  r.SetAnchorMax({1, 1});
  r.SetSizeDelta({0, 0});
  r.SetAnchoredPosition({0, 0});
}
// The pivot equals the anchor, so the offset is measured from the matching point of the box. The
// notice panel, anchored at bottom centre with height 64 and offset 110, therefore covers 110 to
// 174 units above the bottom edge.
void Box(RectTransform& r, Vector2 anchor, Vector2 size, Vector2 offset) {
  r.SetAnchorMin(anchor);
  r.SetAnchorMax(anchor);
  r.SetPivot(anchor);
  r.SetSizeDelta(size);
  r.SetAnchoredPosition(offset);
}
Text& Label(GameObject& go, int fontSize, const Color& color) {
  Text* t = go.AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->SetColor(color);
  // Labels lie over the button and panels, so they must not take the touches meant for what is
  // beneath them.
  t->SetRaycastTarget(false);
  return *t;
}
}  // namespace

AdSdk* AdSdk::Current() { return gCurrent; }

void AdSystem::SetTextSource(TextSource source) { Source() = std::move(source); }

// A key found in neither place is returned as it is, so a missing text shows up on screen as its
// key.
std::string AdSystem::CardText(std::string_view key) {
  if (const TextSource& source = Source()) {
    std::string text = source(key);
    if (!text.empty()) return text;
  }
  for (const CardDefault& d : kCardDefaults)
    if (d.key == key) return std::string(d.text);
  return std::string(key);
}
void AdSdk::SetCurrent(AdSdk* sdk) { gCurrent = sdk; }

// Only the latest key is kept: a second call before the next input step replaces the first, and an
// empty key cancels it.
void AdSystem::ShowNotice(std::string_view key) { PendingNotice() = std::string(key); }

// The parameter has been moved from by the time the body runs, so the pointer has to come from the
// member.
AdSystem::AdSystem(std::unique_ptr<AdSdk> sdk) : sdk_(std::move(sdk)) { AdSdk::SetCurrent(sdk_.get()); }

AdSystem::~AdSystem() {
  // Another system may have installed its SDK since, and that one must stay current.
  if (AdSdk::Current() == sdk_.get()) AdSdk::SetCurrent(nullptr);
}

TestAdNetwork& AdSystem::Install(World& world, const TestAdNetworkSettings& settings) {
  // A new run of the program: its start is no time for an interstitial.
  AdPacing::SetIntervalSeconds(settings.interstitialIntervalSeconds);
  AdPacing::Reset(Time::realtimeAsDouble());
  auto network = std::make_unique<TestAdNetwork>(settings);
  // Taken before the move; handing over the unique_ptr leaves the network at the same address, so
  // the reference holds for as long as the system owns it.
  TestAdNetwork& ref = *network;
  world.AddSystem(std::make_unique<AdSystem>(std::move(network)));
  return ref;
}

void AdSystem::OnInput() {
  // Pumping comes first so that the view read next already reflects this frame's reports and
  // countdown.
  sdk_->Pump(Time::realtimeAsDouble());
  const AdCardView& view = sdk_->card();
  if (view.visible) ShowCard(view);
  else if (GameObject* card = card_.get(); card && card->activeSelf()) {
    card->SetActive(false);
    // Makes the next advert count as new even if it has the same unit and format, so its words are
    // fetched again.
    shownSeconds_ = -1;
  }
  UpdateNotice();
}

void AdSystem::UpdateNotice() {
  const double now = Time::realtimeAsDouble();
  if (!PendingNotice().empty()) {
    if (!notice_) {
      World& world = World::Current();
      RectTransform& root = Node(world, "AdvertNotice", nullptr);
      notice_ = &root.gameObject();
      world.DontDestroyOnLoad(root.gameObject());
      // One below the card, so an advert covers a notice that is still up.
      root.gameObject().AddComponent<Canvas>()->SetSortingOrder(kCardSortingOrder - 1);
      RectTransform& panel = Node(world, "AdvertNotice_Panel", &root);
      Box(panel, {0.5f, 0}, {720, 64}, {0, 110});
      Image* face = panel.gameObject().AddComponent<Image>();
      face->SetSprite("RoundedRect");
      face->type = ImageType::Sliced;
      face->SetColor(Color(0.07f, 0.09f, 0.11f, 0.94f));
      face->SetRaycastTarget(false);
      RectTransform& line = Node(world, "AdvertNotice_Text", &panel);
      Stretch(line);
      noticeText_ = &Label(line.gameObject(), 24, Color(1, 0.86f, 0.45f, 1));
    }
    if (Text* text = noticeText_.get()) text->SetText(CardText(PendingNotice()));
    PendingNotice().clear();
    // A notice arriving while another is up replaces its text and restarts the full display time.
    noticeUntil_ = now + kNoticeSeconds;
    notice_->SetActive(true);
  } else if (GameObject* notice = notice_.get(); notice && notice->activeSelf() && now >= noticeUntil_) {
    notice->SetActive(false);
  }
}

void AdSystem::ShowCard(const AdCardView& view) {
  if (!card_) {
    // Built once and kept across scene loads; hidden while no advert is up.
    World& world = World::Current();
    RectTransform& root = Node(world, "AdvertCard", nullptr);
    card_ = &root.gameObject();
    world.DontDestroyOnLoad(root.gameObject());
    Canvas* canvas = root.gameObject().AddComponent<Canvas>();
    canvas->SetSortingOrder(kCardSortingOrder);
    // The game's own look: a dimmed screen under a rounded panel with a gold title, the
    // countdown and a close button of the game's buttons.
    RectTransform& backdrop = Node(world, "Advert_Backdrop", &root);
    Stretch(backdrop);
    backdrop.gameObject().AddComponent<Image>()->SetColor(Color(0.02f, 0.03f, 0.04f, 0.88f));
    RectTransform& panel = Node(world, "Advert_Panel", &root);
    Box(panel, {0.5f, 0.5f}, {760, 400}, {0, 0});
    Image* frame = panel.gameObject().AddComponent<Image>();
    frame->SetSprite("RoundedRect");
    frame->type = ImageType::Sliced;
    frame->SetColor(Color(0.07f, 0.09f, 0.11f, 0.97f));
    RectTransform& title = Node(world, "Advert_Title", &root);
    Box(title, {0.5f, 0.5f}, {700, 90}, {0, 110});
    title_ = &Label(title.gameObject(), 40, Color(1, 0.86f, 0.45f, 1));
    RectTransform& countdown = Node(world, "Advert_Countdown", &root);
    Box(countdown, {0.5f, 0.5f}, {700, 70}, {0, 10});
    countdown_ = &Label(countdown.gameObject(), 28, Color(0.9f, 0.92f, 0.95f, 1));
    RectTransform& close = Node(world, "Advert_Close", &root);
    Box(close, {0.5f, 0.5f}, {280, 78}, {0, -110});
    Image* face = close.gameObject().AddComponent<Image>();
    face->SetSprite("RoundedRect");
    face->type = ImageType::Sliced;
    face->SetColor(Color(0.3f, 0.34f, 0.4f, 0.97f));
    Button* button = close.gameObject().AddComponent<Button>();
    button->SetTargetGraphic(face);
    AdSdk* sdk = sdk_.get();
    button->onClick.AddListener([sdk] { sdk->CloseCard(); });
    RectTransform& cross = Node(world, "Advert_Close_Label", &close);
    Stretch(cross);
    close_ = &Label(cross.gameObject(), 30, Color::White());
  }
  GameObject& card = *card_.get();
  if (!card.activeSelf()) card.SetActive(true);
  // The -1 left by hiding the card covers a repeat of the same unit; the other two tests catch an
  // advert that follows another without a hidden frame between.
  if (view.format != shownFormat_ || view.unitId != shownUnit_ || shownSeconds_ < 0) {
    // A new advert on screen: its words are fetched once, here.
    shownFormat_ = view.format;
    shownUnit_ = view.unitId;
    // Forces the countdown to be written below with the new format, even if the new advert starts
    // at the second the old one was showing.
    shownSeconds_ = -1;
    const bool rewarded = view.format == AdFormat::Rewarded;
    countdownFormat_ = CardText(rewarded ? "ads.reward_in" : "ads.closes_in");
    if (Text* title = title_.get())
      title->SetText(CardText(rewarded ? "ads.rewarded" : "ads.advertisement"));
    if (Text* close = close_.get()) close->SetText(CardText("ads.close"));
  }
  // Rounded up, so 4.2 s left reads 5 and 0 appears only once the time is used up. The text is
  // rebuilt when this whole number changes, not every frame.
  const int seconds = int(std::ceil(view.secondsLeft));
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    if (Text* text = countdown_.get()) text->SetText(FormatIndexed(countdownFormat_, seconds));
  }
}

}  // namespace tb
