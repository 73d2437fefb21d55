#pragma once

// Where the public conformance suites are: beside the project, not in it, so a
// clone elsewhere may not have them. SLEEVO_CORPORA_DIR in the environment
// names another place.

#include <QByteArray>
#include <QDir>
#include <QString>

#include <string>

namespace sleevo::test {

inline QString corpus(const QString &folder)
{
    const QByteArray chosen = qgetenv("SLEEVO_CORPORA_DIR");
    const QString root = chosen.isEmpty() ? QStringLiteral(SLEEVO_CORPORA_DIR) : QString::fromLocal8Bit(chosen);
    return root + u'/' + folder;
}

// Why a test of the suite in folder cannot run here, naming the folder it
// looked for; empty when the suite is there.
inline std::string missingCorpus(const QString &folder)
{
    const QString path = corpus(folder);
    return QDir(path).exists() ? std::string() : "no corpus at " + path.toStdString();
}

} // namespace sleevo::test
