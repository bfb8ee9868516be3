#include "platform/ads/TestAdNetwork.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ads/MainThreadQueue.h"
#include "platform/json/JsonValue.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/object/WorkerThreads.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {

// How long Pump waits for the network thread to catch up with the clock it was given. It answers
// within microseconds; the bound only keeps a stalled thread from stalling the game.
constexpr auto kCatchUpLimit = std::chrono::milliseconds(200);

// Main-thread state of one advert object; lives inside the advert object.
struct AdCore {
  uint64_t id = 0;
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  AdState state = AdState::Idle;
  struct Handler {
    int token;
    RewardedAd::RewardedHandler handler;
  };
  std::vector<Handler> handlers;
  int nextToken = 1;
  RewardedAd* rewarded = nullptr;  // the sender of rewarded events
};

// A request to the network thread; carries everything the thread needs, so it never reads the
// main thread's state.
struct Command {
  enum class Kind { Load, Cancel, Watched, Tick } kind;
  uint64_t adId = 0;
  double clock = 0;  // Load: when it was made; Tick: the main thread's clock now
  bool online = true;
  float fillDelay = 0;
  float noFillRate = 0;
  AdReward reward;
  float duplicateRate = 0;
  uint64_t tick = 0;
};

void EmitAdvert(std::string_view what, const AdCore& core) {
  trace::Emit("advert", {{"what", std::string(what)}, {"format", std::string(AdFormatName(core.format))},
                         {"unit", core.unitId}});
}

}  // namespace

const char* AdStateName(AdState state) {
  switch (state) {
    case AdState::Idle: return "idle";
    case AdState::Loading: return "loading";
    case AdState::Loaded: return "loaded";
    case AdState::Failed: return "failed";
    case AdState::Showing: return "showing";
    case AdState::Closed: return "closed";
    case AdState::Destroyed: return "destroyed";
  }
  return "?";
}

const char* AdFormatName(AdFormat format) { return format == AdFormat::Rewarded ? "rewarded" : "interstitial"; }

struct TestAdNetwork::Impl {
  // --- main thread ---------------------------------------------------------------------------
  TestAdNetworkSettings settings;
  bool locationConsent = false;
  bool userConsent = false;
  std::unordered_map<uint64_t, AdCore*> live;
  uint64_t nextId = 1;
  double clock = 0;  // the clock of the last Pump
  AdCardView card;
  uint64_t cardAdId = 0;
  double cardEndsAt = 0;
  int requests = 0;
  int fills = 0;
  uint64_t ticksSent = 0;
  // When the network thread owes a report for an advert: a fill or no-fill falls due at
  // request time + fill delay, a failure or a reward at once. Pump waits for the thread only on a
  // frame where one of these has fallen due, so frames without advert traffic never wait.
  struct Owed {
    uint64_t adId;
    double due;
  };
  std::vector<Owed> owed;

  // --- shared --------------------------------------------------------------------------------
  MainThreadQueue reports;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable caughtUp;
  std::deque<Command> commands;
  uint64_t ticksDone = 0;
  bool stopping = false;

  // --- network thread ------------------------------------------------------------------------
  struct Pending {
    uint64_t adId;
    double due;
    float noFillRate;
  };
  std::vector<Pending> pending;
  std::mt19937 random;
  std::thread thread;

  explicit Impl(const TestAdNetworkSettings& s) : settings(s), random(s.seed) {
    if (kHaveWorkerThreads) thread = std::thread([this] { Serve(); });
  }
  ~Impl() {
    if (!thread.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    thread.join();
  }

  void Send(Command command) {
    if (!kHaveWorkerThreads) {
      // Without threads the network answers within the call; its reports still wait for Pump.
      Handle(command);
      return;
    }
    {
      std::lock_guard lock(mutex);
      commands.push_back(std::move(command));
    }
    wake.notify_one();
  }

  // The network thread: serves commands until the network goes.
  void Serve() {
    std::vector<Command> batch;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !commands.empty(); });
        if (stopping) return;
        batch.assign(std::make_move_iterator(commands.begin()), std::make_move_iterator(commands.end()));
        commands.clear();
      }
      for (Command& c : batch) Handle(c);
      batch.clear();
    }
  }

  float Draw() { return std::uniform_real_distribution<float>(0, 1)(random); }

  void Handle(const Command& c) {
    switch (c.kind) {
      case Command::Kind::Load:
        if (!c.online) {
          reports.Post([this, id = c.adId] { OnFailed(id, "no network"); });
        } else {
          pending.push_back({c.adId, c.clock + c.fillDelay, c.noFillRate});
        }
        break;
      case Command::Kind::Cancel:
        std::erase_if(pending, [&](const Pending& p) { return p.adId == c.adId; });
        break;
      case Command::Kind::Watched: {
        const int count = c.duplicateRate > 0 && Draw() < c.duplicateRate ? 2 : 1;
        for (int i = 0; i < count; ++i) reports.Post([this, id = c.adId, r = c.reward] { OnRewarded(id, r); });
        break;
      }
      case Command::Kind::Tick: {
        // Fills fall due in request order.
        for (auto it = pending.begin(); it != pending.end();) {
          if (it->due > c.clock) {
            ++it;
            continue;
          }
          const bool filled = !(it->noFillRate > 0 && Draw() < it->noFillRate);
          if (filled) reports.Post([this, id = it->adId] { OnLoaded(id); });
          else reports.Post([this, id = it->adId] { OnFailed(id, "no fill"); });
          it = pending.erase(it);
        }
        {
          std::lock_guard lock(mutex);
          ticksDone = c.tick;
        }
        caughtUp.notify_all();
        break;
      }
    }
  }

  // --- reports, applied on the main thread -----------------------------------------------------
  AdCore* Find(uint64_t id) {
    auto it = live.find(id);
    return it == live.end() ? nullptr : it->second;
  }
  void OnLoaded(uint64_t id) {
    AdCore* core = Find(id);
    if (!core || core->state != AdState::Loading) return;
    core->state = AdState::Loaded;
    ++fills;
    EmitAdvert("loaded", *core);
  }
  void OnFailed(uint64_t id, const char* why) {
    AdCore* core = Find(id);
    if (!core || core->state != AdState::Loading) return;
    core->state = AdState::Failed;
    log::Warning("{} advert (unit {}) failed to load: {}", AdFormatName(core->format), core->unitId, why);
    EmitAdvert("failed", *core);
  }
  void OnRewarded(uint64_t id, const AdReward& reward) {
    AdCore* core = Find(id);
    if (!core || !core->rewarded) return;
    trace::Emit("advert", {{"what", std::string("rewarded")}, {"format", std::string("rewarded")},
                           {"unit", core->unitId}, {"amount", reward.amount}});
    // Handlers may unsubscribe, subscribe or destroy the advert: each is copied before it runs,
    // and the advert is looked up again after each.
    const size_t count = core->handlers.size();
    for (size_t i = 0; i < count; ++i) {
      core = Find(id);
      if (!core || i >= core->handlers.size()) return;
      if (core->handlers[i].token == 0) continue;
      RewardedAd::RewardedHandler handler = core->handlers[i].handler;
      handler(*core->rewarded, reward);
    }
    if ((core = Find(id))) std::erase_if(core->handlers, [](const AdCore::Handler& h) { return h.token == 0; });
  }

  // --- main-thread operations ------------------------------------------------------------------
  void Register(AdCore& core, AdFormat format, std::string_view unitId) {
    core.id = nextId++;
    core.format = format;
    core.unitId = std::string(unitId);
    live[core.id] = &core;
  }
  void Load(AdCore& core) {
    if (core.state == AdState::Loading || core.state == AdState::Loaded) return;
    if (core.state == AdState::Destroyed) {
      log::Warning("{} advert (unit {}): Load after Destroy does nothing", AdFormatName(core.format), core.unitId);
      return;
    }
    core.state = AdState::Loading;
    ++requests;
    log::Debug("{} advert (unit {}) requested (location consent {}, user consent {})", AdFormatName(core.format),
               core.unitId, locationConsent, userConsent);
    EmitAdvert("requested", core);
    Command c{Command::Kind::Load};
    c.adId = core.id;
    c.clock = clock;
    c.online = settings.online && !core.unitId.empty();
    c.fillDelay = settings.fillDelaySeconds;
    c.noFillRate = settings.noFillRate;
    // The same sum the network thread makes, so both sides agree on the frame a fill falls due.
    owed.push_back({core.id, c.online ? c.clock + c.fillDelay : c.clock});
    Send(std::move(c));
  }
  void Show(AdCore& core) {
    if (core.state != AdState::Loaded) {
      log::Warning("{} advert (unit {}): Show while {} does nothing", AdFormatName(core.format), core.unitId,
                   AdStateName(core.state));
      return;
    }
    if (card.visible) {
      log::Warning("{} advert (unit {}): another advert is on screen", AdFormatName(core.format), core.unitId);
      return;
    }
    core.state = AdState::Showing;
    const float seconds = core.format == AdFormat::Rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    card = {true, core.format, core.unitId, seconds};
    cardAdId = core.id;
    cardEndsAt = clock + seconds;
    EmitAdvert("shown", core);
  }
  void Destroy(AdCore& core) {
    if (core.state == AdState::Destroyed) return;
    if (cardAdId == core.id && card.visible) HideCard();
    if (core.state == AdState::Loading) {
      Command c{Command::Kind::Cancel};
      c.adId = core.id;
      Send(std::move(c));
    }
    // Whatever the thread still reports for this advert finds no advert; nothing to wait for.
    std::erase_if(owed, [&](const Owed& o) { return o.adId == core.id; });
    core.state = AdState::Destroyed;
    core.handlers.clear();
    live.erase(core.id);
  }
  void HideCard() {
    card.visible = false;
    card.secondsLeft = 0;
    cardAdId = 0;
  }
  // Takes the card off; watched: the countdown ran out.
  void FinishCard(bool watched) {
    AdCore* core = Find(cardAdId);
    HideCard();
    if (!core) return;
    core->state = AdState::Closed;
    EmitAdvert(watched ? "closed" : "closed early", *core);
    if (watched && core->format == AdFormat::Rewarded) {
      Command c{Command::Kind::Watched};
      c.adId = core->id;
      c.reward = {settings.rewardAmount, settings.rewardType};
      c.duplicateRate = settings.duplicateRewardRate;
      owed.push_back({core->id, clock});
      Send(std::move(c));
    }
  }
  void Pump(double now) {
    clock = now;
    if (card.visible) {
      card.secondsLeft = float(std::max(0.0, cardEndsAt - now));
      if (now >= cardEndsAt) FinishCard(true);
    }
    // A frame with nothing due does not wait for the network thread: a round trip to a thread
    // that has to be woken costs milliseconds on a busy machine.
    const bool due = std::any_of(owed.begin(), owed.end(), [&](const Owed& o) { return o.due <= now; });
    if (due) {
      Command c{Command::Kind::Tick};
      c.clock = now;
      c.tick = ++ticksSent;
      Send(std::move(c));
      std::unique_lock lock(mutex);
      if (!caughtUp.wait_for(lock, kCatchUpLimit, [&] { return ticksDone >= ticksSent; }))
        log::Warning("the advertising network is late; its reports follow in a later frame");
      std::erase_if(owed, [&](const Owed& o) { return o.due <= now; });
    }
    reports.Drain();
  }
};

namespace {

// One advert of the network, of either format: its state lives in core_, the network does the
// work. Removing the advert (or the network going first) ends it.
template <class Format> class TestAd : public Format {
 public:
  TestAd(const std::shared_ptr<TestAdNetwork::Impl>& network, AdFormat format, std::string_view unitId)
      : network_(network) {
    network->Register(core_, format, unitId);
  }
  ~TestAd() override { End(); }
  const std::string& unitId() const override { return core_.unitId; }
  AdState state() const override { return core_.state; }
  void Load(const AdRequest&) override {
    if (auto n = network_.lock()) n->Load(core_);
  }
  bool IsLoaded() const override { return core_.state == AdState::Loaded; }
  void Show() override {
    if (auto n = network_.lock()) n->Show(core_);
  }
  void Destroy() override { End(); }

 protected:
  void End() {
    if (auto n = network_.lock()) n->Destroy(core_);
    core_.state = AdState::Destroyed;
  }

  std::weak_ptr<TestAdNetwork::Impl> network_;
  AdCore core_;
};

using TestInterstitial = TestAd<InterstitialAd>;

class TestRewarded final : public TestAd<RewardedAd> {
 public:
  TestRewarded(const std::shared_ptr<TestAdNetwork::Impl>& network, std::string_view unitId)
      : TestAd(network, AdFormat::Rewarded, unitId) {
    core_.rewarded = this;
  }
  void Destroy() override {
    End();
    core_.handlers.clear();
  }
  int SubscribeRewarded(RewardedHandler handler) override {
    if (core_.state == AdState::Destroyed) return 0;
    const int token = core_.nextToken++;
    core_.handlers.push_back({token, std::move(handler)});
    return token;
  }
  void UnsubscribeRewarded(int token) override {
    // Only marked here: the list may be being walked right now.
    for (auto& h : core_.handlers)
      if (h.token == token && token != 0) h.token = 0;
  }
  int rewardedSubscriberCount() const override {
    return int(std::count_if(core_.handlers.begin(), core_.handlers.end(), [](const auto& h) { return h.token != 0; }));
  }
};

}  // namespace

TestAdNetwork::TestAdNetwork(const TestAdNetworkSettings& settings) : impl_(std::make_shared<Impl>(settings)) {}
TestAdNetwork::~TestAdNetwork() = default;

void TestAdNetwork::SetLocationConsent(bool consent) { impl_->locationConsent = consent; }
void TestAdNetwork::SetUserConsent(bool consent) { impl_->userConsent = consent; }
bool TestAdNetwork::locationConsent() const { return impl_->locationConsent; }
bool TestAdNetwork::userConsent() const { return impl_->userConsent; }

std::unique_ptr<InterstitialAd> TestAdNetwork::CreateInterstitial(std::string_view unitId) {
  return std::make_unique<TestInterstitial>(impl_, AdFormat::Interstitial, unitId);
}
std::unique_ptr<RewardedAd> TestAdNetwork::CreateRewarded(std::string_view unitId) {
  return std::make_unique<TestRewarded>(impl_, unitId);
}

void TestAdNetwork::Pump(double realtimeSeconds) { impl_->Pump(realtimeSeconds); }

const TestAdNetworkSettings& TestAdNetwork::settings() const { return impl_->settings; }
void TestAdNetwork::SetOnline(bool online) { impl_->settings.online = online; }
const AdCardView& TestAdNetwork::card() const { return impl_->card; }
void TestAdNetwork::CloseCard() {
  if (impl_->card.visible) impl_->FinishCard(impl_->clock >= impl_->cardEndsAt);
}
int TestAdNetwork::requestCount() const { return impl_->requests; }
int TestAdNetwork::fillCount() const { return impl_->fills; }
int TestAdNetwork::syncCount() const { return int(impl_->ticksSent); }

Result<TestAdNetworkSettings> LoadTestAdNetworkSettings(std::string_view assetName) {
  Result<std::filesystem::path> file = Paths::DataAssetPath(assetName);
  if (!file) return Failure{file.error()};
  Result<std::string> text = ReadTextFile(*file);
  if (!text) return Failure{text.error()};
  Result<JsonValue> document = ParseJsonDocument(*text);
  if (!document) return Fail("{}: {}", file->string(), document.error());
  if (!document->IsObject()) return Fail("{}: expected an object of network settings", file->string());
  // Every member must be one of ours: a misspelt name would otherwise be ignored silently.
  std::vector<std::string_view> known;
  std::apply([&](const auto&... f) { (known.push_back(f.name), ...); }, TestAdNetworkSettings::Fields());
  for (const JsonMember& m : document->members())
    if (std::find(known.begin(), known.end(), m.name) == known.end())
      return Fail("{}: unknown member \"{}\"", file->string(), m.name);
  TestAdNetworkSettings s;
  if (Result<void> read = FromJsonValue(*document, s); !read) return Fail("{}: {}", file->string(), read.error());
  auto rate = [](float v) { return v >= 0 && v <= 1; };
  if (!(s.fillDelaySeconds >= 0)) return Fail("{}: fillDelaySeconds must be 0 or more", file->string());
  if (!rate(s.noFillRate)) return Fail("{}: noFillRate must lie in 0..1", file->string());
  if (!rate(s.duplicateRewardRate)) return Fail("{}: duplicateRewardRate must lie in 0..1", file->string());
  if (!(s.interstitialSeconds > 0)) return Fail("{}: interstitialSeconds must be more than 0", file->string());
  if (!(s.rewardedSeconds > 0)) return Fail("{}: rewardedSeconds must be more than 0", file->string());
  if (!(s.interstitialIntervalSeconds >= 0))
    return Fail("{}: interstitialIntervalSeconds must be 0 or more", file->string());
  return s;
}

}  // namespace tb
