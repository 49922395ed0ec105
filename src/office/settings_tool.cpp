#include "office/settings_tool.h"

#include <iomanip>
#include <vector>

#include "core/areas.h"
#include "core/codes.h"
#include "core/company_settings.h"
#include "core/fields.h"
#include "core/first_run.h"
#include "core/mail_secret.h"
#include "core/toolkit.h"
#include "platform/text/cp850.h"
#include "platform/text/strings.h"

namespace pelora::office {

using namespace core;

namespace {

// The keys of a code: the masked entries take at most eight.
constexpr std::size_t kMaxSettingCode = 8;

// The supervisor code as the user table holds it (every record holds the
// same): the hash, or the per-key form of an older table. Empty when the
// table cannot be read.
std::string stored_supervisor_code(Station& st) {
  std::string stored;
  if (!st.use(area::kMain, "EINSTELL", db::OpenMode::Shared, "EINSTELL")) return stored;
  db::WorkArea& u = st.areas.area(area::kMain);
  for (u.go_top(); !u.eof(); u.skip(1)) {
    if (u.deleted()) continue;
    const std::string_view hash = u.field_index("SVC_HASH") >= 0 ? u.get(einstell::SVC_HASH) : "";
    stored = is_code_hash(hash) ? std::string(text::alltrim(hash)) : std::string(text::rtrim(u.get(einstell::SVC)));
    break;
  }
  st.areas.close(area::kMain);
  return stored;
}

bool supervisor_code_matches(Station& st, const std::string& typed) {
  const std::string stored = stored_supervisor_code(st);
  if (stored.empty() || typed.empty()) return false;
  const std::string cp850 = text::utf8_to_cp850(typed);
  std::vector<int> keys;
  for (unsigned char c : cp850) keys.push_back(c);
  return code_matches(stored, keys);
}

void list(Station& st, std::ostream& out) {
  for (const SettingDef& d : st.settings.defs()) {
    std::string value = text::cp850_to_utf8(st.settings.text(d));
    // A secret is never shown, only whether one is set.
    if (d.kind == SettingKind::Secret) value = value.empty() ? "(nicht gesetzt)" : "(gesetzt)";
    // The drive map lists only the letters it maps.
    if (d.kind == SettingKind::Folder && value.empty()) continue;
    // A code is never shown, not even as its hash.
    if (d.kind == SettingKind::Code) {
      out << std::left << std::setw(31) << d.name << ' ' << "********" << '\n';
      continue;
    }
    // A name wider than the column still keeps a blank before its value.
    out << std::left << std::setw(31) << d.name << ' ' << value << '\n';
  }
  out << std::left << std::setw(32) << "drive A ... drive Z"
      << "(Ordner je Laufwerksbuchstabe; nicht genannte sind nicht zugeordnet)\n";
}

void usage(std::ostream& err) {
  err << "Aufruf: pelora [--root DIR] --settings                 Firmeneinstellungen anzeigen\n"
         "        pelora [--root DIR] --settings NAME WERT       eine Einstellung aendern\n"
         "        pelora [--root DIR] --settings NAME \"\"         Einstellung auf den Standard\n";
}

}  // namespace

int settings_tool(Station& st, std::span<const std::string> args, const SettingsToolIo& io) {
  if (args.size() != 0 && args.size() != 2) {
    usage(io.err);
    return kSettingsUsage;
  }
  if (needs_installation(st)) {
    io.err << "Kein Datenbestand unter " << st.paths.root().string() << " (zuerst die Einrichtung).\n";
    return kSettingsNoOffice;
  }
  ensure_company_settings_table(st);
  load_company_settings(st);
  if (args.empty()) {
    list(st, io.out);
    return kSettingsOk;
  }
  const std::string name = text::utf8_to_cp850(args[0]);
  std::string value = text::utf8_to_cp850(args[1]);
  const SettingDef* def = st.settings.find(name);
  if (def == nullptr) {
    io.err << "Unbekannte Einstellung: " << args[0] << '\n';
    return kSettingsUsage;
  }
  const bool is_code = def->kind == SettingKind::Code;
  if (is_code && value.empty()) value = std::string(def->default_text);
  if (is_code && value.size() > kMaxSettingCode) {
    io.err << "Wert ungueltig fuer " << def->name << " (hoechstens " << kMaxSettingCode << " Zeichen)\n";
    return kSettingsUsage;
  }
  if (!company_setting_value_ok(*def, value)) {
    io.err << "Wert ungueltig fuer " << def->name << ": " << args[1] << '\n';
    return kSettingsUsage;
  }
  const std::optional<std::string> code = io.read_supervisor_code ? io.read_supervisor_code() : std::nullopt;
  if (!code || !supervisor_code_matches(st, *code)) {
    io.err << "Supervisor-Code falsch. Nichts geaendert.\n";
    return kSettingsRefused;
  }
  std::string stored = value;
  if (is_code && value != def->default_text) {
    // Stored only as the slow hash of its keys, like every other code.
    const std::optional<std::string> hash = hash_code(code_bytes(value), st.options.hash_cost);
    if (!hash) {
      io.err << "Nicht gespeichert: Speicher reicht nicht.\n";
      return kSettingsNotSaved;
    }
    stored = *hash;
  }
  // A secret is stored sealed under the program root's key; an empty value
  // puts the setting back to "not set".
  if (def->kind == SettingKind::Secret && !text::alltrim(value).empty()) {
    const SecretResult sealed = seal_mail_password(st.paths.root(), value);
    if (!sealed.ok()) {
      io.err << "Nicht gespeichert: " << sealed.error << '\n';
      return kSettingsNotSaved;
    }
    stored = sealed.value;
  }
  if (!save_setting(st, *def, stored)) {
    const auto why = unwritable_reason(st.data_dir() / "PLR_OPT.DBF");
    io.err << "Nicht gespeichert: "
           << (why ? text::cp850_to_utf8(*why) : std::string("Tabelle PLR_OPT in Gebrauch oder gesperrt.")) << '\n';
    return kSettingsNotSaved;
  }
  if (def->kind == SettingKind::Secret)
    io.out << def->name << " (gespeichert)\n";
  else
    io.out << def->name << " = " << (is_code ? std::string("********") : text::cp850_to_utf8(st.settings.text(*def)))
           << " (gespeichert)\n";
  return kSettingsOk;
}

}  // namespace pelora::office
