#pragma once
// The conversions between the core's types and Qt's, in one place: the core
// keeps text as UTF-16 and paths as the file system's bytes.
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace tolvane {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A path as the core's file functions take it.
inline std::string LocalFilePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace tolvane
