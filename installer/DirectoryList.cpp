/*
 * Shows the current directory as a chain of open folders with its subdirectories below, and works
 * out rows and mount points in plain string functions apart from the widget. Activating an item
 * passes its stored path to setDirectory(), which settles on a folder, rebuilds the whole tree and
 * then emits directoryChanged(). Items live only until the next rebuild, so no pointer to one may
 * be kept.
 */
#include "installer/DirectoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace {

// A path below a folder; a root ("/", "C:/") ends in its separator already.
QString below(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString rootOf(const QString& path) {
    // "C:/Users" gives "C:/"; a bare "C:" is too short to match and gives "/".
    const bool drive = path.size() >= 3 && path[0].isLetter() && path[1] == QLatin1Char(':') &&
                       path[2] == QLatin1Char('/');
    return drive ? path.left(3) : QStringLiteral("/");
}

QList<DirectoryRow> directoryRows(const QString& directory, const QStringList& subdirectories) {
    QString path = rootOf(directory);
    QList<DirectoryRow> rows{{path, path, 0, true}};
    // The root is cut off first, as it has its own row. For "/home/anna" the parts "home" and
    // "anna" get levels 1 and 2 and the subdirectories level 3; for "/" there are no parts and the
    // subdirectories get level 1.
    const QStringList parts =
        directory.mid(path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path = below(path, part);
        rows.append({part, path, static_cast<int>(rows.size()), true});
    }
    const int level = static_cast<int>(rows.size());
    for (const QString& sub : subdirectories)
        rows.append({sub, below(path, sub), level, false});
    return rows;
}

QString mountPointOf(const QString& path, const QStringList& mountPoints) {
    QString best;
    for (const QString& mount : mountPoints) {
        // The empty name only makes the mount end in a separator: "/home" becomes "/home/", while
        // "/" stays as it is and so holds every absolute path.
        const bool holds = path == mount || path.startsWith(below(mount, QString()));
        if (holds && mount.size() > best.size())
            best = mount;
    }
    // Empty when no mount point holds the path.
    return best;
}

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(12);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // toString() has copied the path out before setDirectory() deletes this item with the rest
        // of the tree.
        setDirectory(item->data(0, Qt::UserRole).toString());
    });
}

// Enter opens the folder and nothing more: passed on, it would also press the dialog's default
// button, and the keyboard could never go down more than one level.
void DirectoryList::keyPressEvent(QKeyEvent* event) {
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

void DirectoryList::setDirectory(const QString& path) {
    // rootOf() and directoryRows() need an absolute, clean path. An empty one stands for the
    // current directory.
    QString dir = QDir::cleanPath(QDir(path).absolutePath());
    // Up to the root at most, also that of a drive that is not there.
    while (!QFileInfo(dir).isDir() && dir != rootOf(dir))
        dir = QFileInfo(dir).absolutePath();
    directory_ = dir;
    rebuild();
    emit directoryChanged(directory_);
}

void DirectoryList::rebuild() {
    clear();
    const QStringList subdirectories =
        QDir(directory_)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* current = nullptr;
    for (const DirectoryRow& row : directoryRows(directory_, subdirectories)) {
        // The parent is the last open row, so open folders nest in each other while the closed
        // ones all become children of the current directory.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, row.text);
        item->setData(0, Qt::UserRole, row.path);
        item->setIcon(0, row.open ? openIcon : closedIcon);
        if (row.open) {
            parent = item;
            current = item;
        }
    }
    // The constructor's setItemsExpandable(false) holds back only the user, not this call.
    expandAll();
    setCurrentItem(current);
}
