#include "rename/rename_file.h"

#include "rename/change_report.h"
#include "rename/family_rule.h"
#include "run/console.h"
#include "run/report_words.h"

namespace queltrix {
namespace {

// The open may use up to 65 characters of the argument while the rename gets
// 16, a device is read without any file, and another file may have taken the
// name since the read: only a current name that reaches the very file that
// was read may be renamed.
//
// A host whose rename checks that on the very handle it renames through is
// not asked a second time just before (each look costs a file id query); a
// dry run renames nothing and always looks.
bool names_examined_file(Run& run, When when) {
  if (!run.examined) {
    return false;
  }
  if (when == When::rename_follows && run.os.rename_checks_the_file_read()) {
    return true;
  }
  const auto current = run.os.identity_of(run.naming->current_name(run), run.naming->form);
  return current && *current == run.examined->identity;
}

std::optional<FileIdentity> identity_read(const Run& run) {
  return run.examined ? std::optional<FileIdentity>(run.examined->identity) : std::nullopt;
}

// Why a rename is not made, or would not be: the words of the dry run's
// line, or of the real run's when it is asked why.
void write_refusal_line(Run& run, RenameRefusal refusal, std::string_view not_changed) {
  const std::string_view current = run.naming->current_name(run);
  const std::string_view next = run.naming->new_name(run);
  switch (refusal) {
    case RenameRefusal::none:
      break;
    case RenameRefusal::name_taken:
    case RenameRefusal::refused:
      write_report_line(run, {current, not_changed, next, words::EXISTS});
      break;
    case RenameRefusal::does_not_fit:
    case RenameRefusal::not_the_file_read:
    case RenameRefusal::has_its_extension:
    case RenameRefusal::too_long:
      write_report_line(run, {current, not_changed, refusal_words(refusal)});
      break;
    case RenameRefusal::left_alone:
      write_report_line(run, {current, not_changed, run.left_alone_because});
      break;
  }
}

void write_dry_run_report(Run& run, RenameRefusal refusal) {
  DataArea& area = run.area;
  if (refusal != RenameRefusal::none) {
    write_refusal_line(run, refusal, words::WOULD_NOT_CHANGE);
  } else if (write_report_line(run, {run.naming->current_name(run), words::WOULD_CHANGE_TO,
                                     run.naming->new_name(run)})) {
    run.console.own_line(run, as_text(area.ONE_SPACE));
  }
}

}  // namespace

std::string_view refusal_words(RenameRefusal refusal) {
  switch (refusal) {
    case RenameRefusal::does_not_fit:
      return "its new name does not fit 16 characters";
    case RenameRefusal::not_the_file_read:
      return "it does not name the file that was read";
    case RenameRefusal::has_its_extension:
      return words::HAS_ITS_EXTENSION;
    case RenameRefusal::too_long:
      return "its new name is longer than the host takes";
    case RenameRefusal::none:
    case RenameRefusal::name_taken:
    case RenameRefusal::refused:
    case RenameRefusal::left_alone:
      break;
  }
  return {};
}

// The new name as the run's naming builds it.
RenameRefusal build_new_name(Run& run) {
  switch (run.naming->build_new_name(run)) {
    case NewNameBuilt::built:
      return RenameRefusal::none;
    case NewNameBuilt::does_not_fit:
      return RenameRefusal::does_not_fit;
    case NewNameBuilt::has_its_extension:
      return RenameRefusal::has_its_extension;
    case NewNameBuilt::too_long:
      break;
  }
  return RenameRefusal::too_long;
}

// The verdict's extension for the name's last component, under the rule that
// a verdict replaces only an extension it can prove wrong: why the name is
// left alone, or nothing.
std::optional<KeptName> kept_name(Run& run) {
  const std::string_view current = run.naming->current_name(run);
  const auto separator = current.find_last_of(run.naming->separators(run.os));
  const std::string_view own =
      separator == std::string_view::npos ? current : current.substr(separator + 1);
  const KeptName kept =
      keeps_its_name(own, run.naming->extension_at, run.whole.extension, run.whole.aliases);
  return kept.kept == NameKept::no ? std::nullopt : std::optional(kept);
}

// The log this run writes and the list it reads are the program's own, and
// never renamed under it.
std::string_view file_in_use(Run& run) {
  if (!run.spares_files_in_use || !run.examined) {
    return {};
  }
  switch (run.os.use_of(run.examined->identity)) {
    case FileUse::standard_output:
      return "it is the log this run writes";
    case FileUse::list:
      return "it is the list this run reads";
    case FileUse::none:
      break;
  }
  return {};
}

RenameRefusal decide_rename(Run& run, When when) {
  const RenameRefusal built = build_new_name(run);
  if (run.keeps_right_names && built != RenameRefusal::has_its_extension) {
    if (const auto kept = kept_name(run)) {
      if (kept->kept == NameKept::has_its_extension) {
        return RenameRefusal::has_its_extension;
      }
      run.left_alone_because = kept_reason(*kept, run.whole.extension);
      return RenameRefusal::left_alone;
    }
  }
  if (built != RenameRefusal::none) {
    return built;
  }
  if (const std::string_view in_use = file_in_use(run); !in_use.empty()) {
    run.left_alone_because = in_use;
    return RenameRefusal::left_alone;
  }
  if (!names_examined_file(run, when)) {
    return RenameRefusal::not_the_file_read;
  }
  return RenameRefusal::none;
}

RenameRefusal RENAME_FILE(Run& run) {
  DataArea& area = run.area;
  const RenameRefusal refusal = decide_rename(run, When::rename_follows);
  if (refusal != RenameRefusal::none) {
    area.RENAME_RESULT = RENAME_REFUSED;
    return refusal;
  }
  run.naming->request_rename(run, identity_read(run));
  if (area.RENAME_RESULT != RENAME_DONE) {
    return RenameRefusal::refused;
  }
  write_change_report(run);
  return RenameRefusal::none;
}

void explain_refusal(Run& run, RenameRefusal refusal) {
  write_refusal_line(run, refusal, words::NOT_CHANGED);
}

RenameRefusal report_dry_run(Run& run) {
  DataArea& area = run.area;
  RenameRefusal refusal = decide_rename(run, When::dry_run);
  if (refusal == RenameRefusal::none &&
      run.os.name_taken(run.naming->new_name(run), run.naming->form)) {
    refusal = RenameRefusal::name_taken;
  }
  area.RENAME_RESULT = refusal == RenameRefusal::none ? RENAME_DONE : RENAME_REFUSED;
  write_dry_run_report(run, refusal);
  return refusal;
}

}  // namespace queltrix
