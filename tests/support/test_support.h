// Helpers shared by the unit tests: temporary folders, whole-file reads and
// writes, code page 932 decoding and a scripted user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/user_interface.h"

namespace zorep::test {

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` inside the folder, as a narrow path text.
  std::string Child(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Makes the working folder `folder` for the object's lifetime.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();

 private:
  std::filesystem::path previous_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// Decodes code page 932 with a converter of the test's own (the system's),
// so that the program's texts are checked against an independent decoder.
std::string Cp932ToUtf8(const std::string& text);
// The separator of this system's paths, as a text.
std::string Sep();

// A dialog as the run asked for it.
struct SeenDialog {
  FileDialog dialog;
  std::string file;  // the proposal
  unsigned maxFile;
  std::string initialFolder;  // "<null>" for none
};

// A message the run told, with the cause of the file failure behind it and
// the files it named ("" for none).
struct Told {
  Message message;
  platform::FileError cause;
  std::string file;
  std::string kept;
  bool operator==(const Told&) const = default;
};

// A question the run asked, about the file `name`.
struct Asked {
  Question question;
  std::string name;
  bool operator==(const Asked&) const = default;
};

// Shown by GoogleTest in its English words.
void PrintTo(const Told& told, std::ostream* out);
void PrintTo(const Asked& asked, std::ostream* out);

enum class Reply { kNo, kYes };

// A user who answers the dialogs from a script: each dialog takes the next
// answer, an empty one meaning Cancel; questions are answered with `reply`.
// What the run asks and tells is recorded by identity: the dialogs it
// opened, the messages it told, the questions it asked and the reports it
// said were written.  How each front end words and shows them is tested in
// that front end's own tests.
class ScriptedUser final : public UserInterface {
 public:
  explicit ScriptedUser(std::vector<std::string> answers, Reply reply = Reply::kNo)
      : answers_(std::move(answers)), reply_(reply) {}

  bool ChooseFile(const DialogRequest& request) override;
  void Tell(const Notice& notice) override;
  bool Ask(Question question, const char* name) override;
  void ReportWritten(const char* path, std::uint32_t bytes) override;

  std::vector<SeenDialog> dialogs;
  std::vector<Told> told;
  std::vector<Asked> asked;
  std::vector<std::string> written;  // "path bytes" of each report written

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
  Reply reply_;
};

}  // namespace zorep::test

namespace zorep::test {

// One key of a system.reg: its name as Windows writes it (single
// backslashes) and its value lines as system.reg holds them.
struct RegistrySection {
  std::string key;
  std::string lines;
};

// The text of a Wine prefix's system.reg holding `sections`, in order.
std::string SystemRegText(const std::vector<RegistrySection>& sections);
// Writes that text as <prefix>/system.reg, creating the prefix folder.
void WriteSystemReg(const std::string& prefix, const std::vector<RegistrySection>& sections);
// The value line "name"="value" of a string, escaped as system.reg does.
std::string StringValueLine(const std::string& name, const std::string& value);

// The game's installation as the registry records it, for one test: on
// Windows the machine's registry itself (the 32-bit view, where the game's
// installer writes), elsewhere a Wine prefix made for the test, whose drive
// C: is a folder of the test's own.  The key is gone again afterwards.
class GameRegistry {
 public:
  GameRegistry();
  ~GameRegistry();
  GameRegistry(const GameRegistry&) = delete;
  GameRegistry& operator=(const GameRegistry&) = delete;

  // A folder on the test's drive C:, created with its parents, as Windows
  // names it in the registry and as this system names it in a path.
  struct Folder {
    std::string windows;
    std::string local;
  };
  Folder MakeFolder(const std::string& relative);

  void SetString(const std::string& value);
  void SetNumber(std::uint32_t value);
  void CreateKeyOnly();

 private:
  TempFolder drive_;
  TempFolder prefix_;
};

// No registry key for the game at all, for one test.
class NoGameRegistry {
 public:
  NoGameRegistry();
  ~NoGameRegistry();

 private:
  TempFolder prefix_;
};

}  // namespace zorep::test
