#pragma once
// A shown main window on the offscreen platform, with its message boxes and
// ROM dialog answered by the test, and sample ROMs written to a temporary folder.
#include "rom/LoadedRom.h"
#include "samples/SampleRom.h"
#include "ui/MainWindow.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"

#include "FileBytes.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::uitest {

// An ordinary trainer of the sample ROMs: three members of type 1, its own party.
constexpr int kThreeMembers = 17;

// A number as the hex boxes show it: upper case, `digits` wide.
inline QString Hex(int64_t value, int digits = 6) {
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

struct Warning {
    QString Title, Text;
};

inline std::vector<uint8_t> ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return tolvane::testing::ReadFileBytes(path.toStdString());
}

inline bool WriteFileBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// The first offsets at which two images differ, for failure messages.
inline std::string Differences(const std::vector<uint8_t>& expected,
                               const std::vector<uint8_t>& actual) {
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    std::string text;
    const auto changed = tolvane::testing::ChangedOffsets(expected, actual);
    for (size_t k = 0; k < std::min<size_t>(changed.size(), 8); ++k) {
        const size_t i = changed[k];
        text += " @" + std::to_string(i) + ": expected " + std::to_string(expected[i]) + " got " +
                std::to_string(actual[i]);
    }
    return text;
}

class MainWindowTest : public ::testing::Test {
  public:
    static void SetUpTestSuite() { InitPictures(); }

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        m_oldWarning = SetWarningHook([this](QWidget*, const QString& title, const QString& text) {
            Warnings.push_back({title, text});
            if (OnWarning) OnWarning();
        });
        m_oldQuestion = SetQuestionHook([this](QWidget*, const QString& text) {
            Questions.push_back(text);
            return Answer;
        });
        m_oldChooser = SetRomChooserHook([this](QWidget*) {
            ++ChooserCalls;
            return ChooserAnswer;
        });
        // Each test's window starts at its default size and layout, whatever
        // a window of an earlier test left in the settings.
        QSettings().remove(QStringLiteral("window"));
        Window = std::make_unique<MainWindow>();
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    void TearDown() override {
        Window.reset();
        SetWarningHook(m_oldWarning);
        SetRomChooserHook(m_oldChooser);
        SetQuestionHook(m_oldQuestion);
    }

    // Writes a sample ROM (4 MiB, the smallest, unless the options say otherwise), after
    // `patch` has changed its bytes; returns its path.
    QString WriteRom(const QString& name, samples::SampleOptions options = {},
                     const std::function<void(std::vector<uint8_t>&, const samples::SampleLayout&)>&
                         patch = {}) {
        if (options.RomSize == samples::SampleOptions{}.RomSize) options.RomSize = 4 * 1024 * 1024;
        auto bytes = samples::BuildSampleRom(options, &Layout);
        EXPECT_TRUE(bytes.ok());
        if (!bytes.ok()) return {};
        if (patch) patch(*bytes, Layout);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(WriteFileBytes(path, *bytes));
        return path;
    }

    // Opens `path` as the command line would.
    void Open(const QString& path) { Window->OpenCommandLineFile({path}); }

    template <class T> T* Get(const char* name) const {
        T* widget = Window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* Box(const char* name) const { return Get<QLineEdit>(name); }
    QComboBox* Combo(const char* name) const { return Get<QComboBox>(name); }

    // Replaces a box's text by typing, as a user who selected it all would.
    static void Type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        for (const QChar c : text) {
            // A character beyond ASCII comes as a keyboard layout or an input
            // method gives it: a key event carrying the text.
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Types into a name box's edit field and accepts with Enter.
    static void Choose(QComboBox* box, const QString& text) {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Selects the trainer's line in the list, as a click on it does.
    void Select(int trainer) {
        auto* list = Get<QTreeView>("lstTrainers");
        list->setCurrentIndex(list->model()->index(trainer, 0));
    }
    void Save() { QTest::mouseClick(Get<QPushButton>("cmdSave"), Qt::LeftButton); }

    int SelectedRow() const {
        const QModelIndex current = Get<QTreeView>("lstTrainers")->currentIndex();
        return current.isValid() ? current.row() : -1;
    }
    // Line `row` of the list as it shows it: the number, a TAB, the name.
    QString Line(int row) const {
        const QAbstractItemModel* lines = Get<QTreeView>("lstTrainers")->model();
        return lines->index(row, 0).data().toString() + u'\t' +
               lines->index(row, 1).data().toString();
    }
    int RowCount() const { return Get<QTreeView>("lstTrainers")->model()->rowCount(); }

    QTemporaryDir Dir;
    samples::SampleLayout Layout;
    std::unique_ptr<MainWindow> Window;
    std::vector<Warning> Warnings;
    std::function<void()> OnWarning; // runs inside the message box, before it "closes"
    QString ChooserAnswer;
    int ChooserCalls = 0;
    std::vector<QString> Questions; // every question the window asked
    Choice Answer = Choice::Discard;

  private:
    QuestionHook m_oldQuestion;
    WarningHook m_oldWarning;
    RomChooser m_oldChooser;
};

} // namespace tolvane::uitest
