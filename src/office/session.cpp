#include "office/session.h"

#include <filesystem>
#include <set>
#include <vector>

#include "core/boundary.h"
#include "core/first_run.h"
#include "core/startup.h"
#include "office/archiv.h"
#include "office/backup.h"
#include "office/year_rollover.h"
#include "platform/console/headless_backend.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_files.h"

namespace pelora::office {

using namespace core;

void login_user(Station& st, std::uint32_t recno, std::span<const int> keys) {
  const SessionStart start = begin_session(st, recno, keys);
  if (start == SessionStart::PassengerListBroken && st.g.P_SV) {
    // A missing or damaged passenger list is mended from the backup: a
    // supervisor gets to the restore, and to nothing else.
    ARCHIV(st, ArchivItems::RestoreOnly);
  } else if (start == SessionStart::Ready && st.hooks.main_menu) {
    // Logged in: a restore waits until this station logs out again (and
    // taking this waits while a restore runs).
    finish_interrupted_restore(st);
    const LoginPresence presence(st);
    st.hooks.main_menu(st);
  }
  end_session(st);
}

void remove_abandoned_temporaries(Station& st) {
  std::set<std::filesystem::path> folders = {st.paths.root(), st.data_dir()};
  for (sys::Dir d : sys::kAllDirs) folders.insert(st.paths.dir(d));
  for (const std::filesystem::path& f : folders) sys::remove_abandoned_files(f);
}

[[noreturn]] void login_loop(Station& st) {
  std::vector<int> keys;
  for (;;) {
    const std::uint32_t recno = next_login(st, keys);
    // A fault of a login (or of a session, outside the menu entries, which
    // have their boundary each) is said, and the prompt begins again: it
    // never ends the station.
    if (recno != 0 && !guarded(st, "login", [&] { login_user(st, recno, keys); })) end_session(st);
  }
}

int PELORA(Station& st) {
  share_files_with_group();
  try {
    if (!start_station(st)) return 0;
    // A restore killed during its renames is finished before anyone works
    // on the data again (or by the next station to start, while another
    // is still logged in).
    finish_interrupted_restore(st);
    // What stopped stations left in the program tree: the files they were
    // writing under a temporary name (a file another station is still
    // writing carries its mark and stays) and the folders of stopped
    // rollovers.
    remove_abandoned_temporaries(st);
    remove_rollover_leftovers(st);
    login_loop(st);
  } catch (const ProgramEnd& end) {
    st.areas.close_all();
    return end.code;
  } catch (const console::ScriptExhausted&) {
    throw;  // the end of a test's key script
  } catch (const std::exception& e) {
    // Nothing can go on: said in the program's words and logged, never a
    // raw line on the terminal.
    report_last_fault(st, "PELORA", e);
    return 1;
  }
}

}  // namespace pelora::office
