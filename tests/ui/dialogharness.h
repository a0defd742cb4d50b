// What the main dialog's tests share: a settings file in a temporary folder, and the message
// boxes and folder browser answered by the test instead of shown.
#pragma once

#include "support/tempdir.h"
#include "ui/dialogutils.h"

#include "settings/inioptionstore.h"

#include <QMessageBox>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvoni::test {

class DialogHarness : public testing::Test {
  protected:
    void SetUp() override
    {
        overrideIniFilePath(iniPath());
        setMessageBoxHandler([this](QWidget*, const Message& message) {
            messages.push_back(message);
            return answer;
        });
        setFolderBrowser([this](const QString& title, const QString& initial, QWidget*) {
            browseTitles.push_back(title);
            browsedFrom.push_back(initial);
            return chosenFolder;
        });
    }
    void TearDown() override
    {
        setMessageBoxHandler({});
        setFolderBrowser({});
        overrideIniFilePath({});
    }

    std::string iniPath() const { return (dir / "Zelvoni.ini").string(); }

    // Makes the settings file hold `lines` (key=value) in the empty-named section.
    void storeSettings(const std::string& lines) { writeFile(iniPath(), "[]\n" + lines); }

    TempDir dir;
    std::vector<Message> messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::vector<QString> browseTitles;
    std::vector<QString> browsedFrom;
    QString chosenFolder; // "" answers the folder browser with Cancel
};

} // namespace zelvoni::test
