// The login in an office of 1, 33 and 300 users, with the code hash at the
// cost a real run uses (the hash library's interactive default): the time
// from the code typed at "Benutzer-Code ?" to the user found, for the user
// stored last ("LastUser") and for a code nobody holds ("WrongCode").
// Both should take one hash, whatever the number of users: the counter
// "hashes" is the hashes checked per login, and "OneHashCheck" the time of
// one such check alone. "LastUserNotTaggedYet" is the login of the last of
// 33 users in an office set up before the look-up tags (the tags emptied
// before each login): it checks every user's hash, as every login did
// before them, and stores the tag.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/areas.h"
#include "core/codes.h"
#include "core/fields.h"
#include "core/first_run.h"
#include "core/startup.h"
#include "core/users.h"
#include "support/office.h"

namespace {

using namespace pelora;
namespace fs = std::filesystem;

constexpr int kYear = 2026;

// The code of user n (1-based): the set-up's first user has "geheim1".
std::string code_of(int n) { return n == 1 ? "geheim1" : "c" + std::to_string(n); }

std::vector<int> keys_of(const std::string& code) {
  std::vector<int> keys;
  for (char c : code) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

// An office with `users` users, every code hashed at the real cost and
// tagged, as after each user's first login.
class LoginOffice {
 public:
  explicit LoginOffice(int users) : office_("login_bench_" + std::to_string(users) + "_", kYear) {
    core::Station& st = office_.station();
    core::SetupAnswers answers;
    answers.company = "Reisebuero Sonne GmbH";
    answers.variant = "V1";
    answers.user_name = "ANNA";
    answers.user_code = code_of(1);
    answers.supervisor_code = "chef2024";
    std::string error;
    if (!core::install_first_user(st, kYear, answers, error)) std::abort();
    // The hashes of the other users, made side by side: one takes about a
    // tenth of a second.
    std::vector<std::string> hashes(static_cast<std::size_t>(users));
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
      threads.emplace_back([&, w] {
        for (std::size_t i = 1 + w; i < hashes.size(); i += workers)
          hashes[i] = core::hash_code(core::code_bytes(code_of(static_cast<int>(i) + 1)), core::HashCost{}).value();
      });
    for (std::thread& t : threads) t.join();
    if (!st.use(core::area::kUsers, "EINSTELL", db::OpenMode::Shared, "EINSTELL")) std::abort();
    db::WorkArea& u = core::area::kUsers.in(st);
    for (std::size_t i = 1; i < hashes.size(); ++i) {
      if (!u.append_blank()) std::abort();
      u.set(core::einstell::BENUTZER, "USER" + std::to_string(i + 1));
      u.set(core::einstell::BC_HASH, hashes[i]);
      u.set(core::einstell::JAHR, std::to_string(kYear));
      u.commit();
    }
    for (int n = 1; n <= users; ++n) {
      u.go_to(static_cast<std::uint32_t>(n));
      const std::string hash(u.get(core::einstell::BC_HASH));
      if (!core::store_code_tag(st, u, hash, keys_of(code_of(n)))) std::abort();
    }
    st.areas.close_all();
  }

  core::Station& station() { return office_.station(); }
  console::HeadlessBackend& backend() { return office_.backend(); }

  // Empties the look-up tags, as in an office set up before them.
  void drop_tags() {
    core::Station& st = station();
    if (!st.use(core::area::kCodeTags, "BC_TAG", db::OpenMode::Exclusive)) std::abort();
    core::area::kCodeTags.in(st).zap();
    st.areas.close_all();
    st.areas.select(core::area::kMain);
  }

 private:
  bench::Office office_;
};

LoginOffice& office_of(int users) {
  static std::map<int, std::unique_ptr<LoginOffice>> offices;
  auto& o = offices[users];
  if (!o) o = std::make_unique<LoginOffice>(users);
  return *o;
}

void OneHashCheck(benchmark::State& state) {
  static const std::string hash = core::hash_code(core::code_bytes(code_of(1)), core::HashCost{}).value();
  const std::string bytes = core::code_bytes(code_of(1));
  for (auto _ : state) benchmark::DoNotOptimize(core::verify_hash(hash, bytes));
}

// Logs in with `code` once per iteration; `expect` is the record the login
// must find (0: none).
void login(benchmark::State& state, const std::string& code, std::uint32_t expect, bool untagged) {
  LoginOffice& o = office_of(static_cast<int>(state.range(0)));
  core::Station& st = o.station();
  std::int64_t hashes = 0;
  st.options.on_code_hash = [&hashes] { ++hashes; };
  std::vector<int> keys;
  for (auto _ : state) {
    state.PauseTiming();
    if (untagged) o.drop_tags();
    o.backend().type(code + "{Enter}");
    state.ResumeTiming();
    const std::uint32_t found = core::next_login(st, keys);
    state.PauseTiming();
    st.areas.close_all();
    if (found != expect) {
      state.SkipWithError("the login found another user");
      break;
    }
    state.ResumeTiming();
  }
  st.options.on_code_hash = nullptr;
  state.counters["hashes"] = benchmark::Counter(static_cast<double>(hashes), benchmark::Counter::kAvgIterations);
}

void LastUser(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  login(state, code_of(users), static_cast<std::uint32_t>(users), false);
}

// Seven keys and Enter: an eighth key would end the code itself.
void WrongCode(benchmark::State& state) { login(state, "falsch9", 0, false); }

void LastUserNotTaggedYet(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  login(state, code_of(users), static_cast<std::uint32_t>(users), true);
}

}  // namespace

BENCHMARK(OneHashCheck)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(LastUser)->Arg(1)->Arg(33)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(WrongCode)->Arg(1)->Arg(33)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(LastUserNotTaggedYet)->Arg(33)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
