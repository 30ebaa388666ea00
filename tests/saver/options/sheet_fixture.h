#pragma once
// A fixture that opens options windows on a link against the loopback web service: English
// texts, a home of its own (the location file), the bundle's city table, recorded processes
// and a location row whose weather client is recorded.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/cal/user_settings.h"
#include "platform/process/recording_processes.h"
#include "saver/options/link_for_sheet.h"
#include "saver/options/location_row.h"
#include "saver/options/sheet.h"
#include "saver/options/sheet_window.h"
#include "tests/saver/link/link_fixture.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo::testing {

// The link's view for the window, with a newer version the test sets.
class TestSheetLink : public LinkForSheet {
 public:
  using LinkForSheet::LinkForSheet;
  std::optional<SheetUpdate> update() const override { return newer; }
  void checkVersion() override { ++versionChecks; }

  std::optional<SheetUpdate> newer;
  int versionChecks = 0;
};

class SheetFixture : public LinkFixture {
 protected:
  SheetFixture();
  ~SheetFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Puts `language` in force (before the window or row is made).
  void speak(const std::string& language);
  // Stores `look` as the saver's look; a link made afterwards reads it.
  void storeLook(const SaverLook& look);
  // A new link and a new window on it, shown and exposed.
  QWidget* open(QWidget* parent = nullptr);
  // The row's parts: the fixture's store and loop, the recorded weather client.
  LocationRow::Parts placeParts();
  // Writes the location file (its text as given); `std::nullopt` removes it.
  void writeLocationFile(const std::optional<std::string>& text);

  template <typename Control>
  Control* control(const char* identifier) const {
    return opened->findChild<Control*>(identifier);
  }

  TemporaryFolder home;
  ScopedEnvironment environment;
  std::optional<cal::UserOverride> user;
  process::RecordingProcesses processes;
  std::optional<process::ProcessesOverride> processOverride;
  std::unique_ptr<TestSheetLink> sheetLink;
  QPointer<QWidget> window;
  // The last window opened, while it lives.
  SheetWindow* opened = nullptr;
  int weatherChanges = 0;
  std::vector<LocationRow::CityAnswer> cityAsks;
};

}  // namespace marquo::testing
