#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

// One line of the directory list: the open folders from the root down to the current directory,
// then the current directory's subdirectories one level deeper.
struct DirectoryRow {
    QString text;
    QString path;
    int level;
    bool open;

    bool operator==(const DirectoryRow& other) const {
        return text == other.text && path == other.path && level == other.level &&
               open == other.open;
    }
};

// The root an absolute path begins with: "/", or a drive's ("C:/").
QString rootOf(const QString& path);

// directory is absolute and clean ("/", "/home/anna", "C:/Users").
QList<DirectoryRow> directoryRows(const QString& directory, const QStringList& subdirectories);

// The longest mount point that holds the path ("/home" for "/home/anna", never for "/homes";
// "C:/" for "C:/Users").
QString mountPointOf(const QString& path, const QStringList& mountPoints);

// The list of folders to pick the destination from; activating a line makes it current.
class DirectoryList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    const QString& directory() const { return directory_; }
    // A directory that does not exist gives its nearest existing parent. Always reports
    // directoryChanged, also when the directory stays the same.
    void setDirectory(const QString& path);

signals:
    void directoryChanged(const QString& directory);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();

    QString directory_;
};
