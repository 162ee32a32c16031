#include "installer/DirectoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

QList<DirectoryRow> directoryRows(const QString& directory, const QStringList& subdirectories) {
    QList<DirectoryRow> rows{{QStringLiteral("/"), QStringLiteral("/"), 0, true}};
    QString path;
    const QStringList parts = directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        rows.append({part, path, static_cast<int>(rows.size()), true});
    }
    const int level = static_cast<int>(rows.size());
    for (const QString& sub : subdirectories)
        rows.append({sub, path + QLatin1Char('/') + sub, level, false});
    return rows;
}

QString mountPointOf(const QString& path, const QStringList& mountPoints) {
    QString best;
    for (const QString& mount : mountPoints) {
        const bool holds = mount == QLatin1String("/") || path == mount ||
                           path.startsWith(mount + QLatin1Char('/'));
        if (holds && mount.size() > best.size())
            best = mount;
    }
    return best;
}

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(12);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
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
    QString dir = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo(dir).isDir() && dir != QLatin1String("/"))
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
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, row.text);
        item->setData(0, Qt::UserRole, row.path);
        item->setIcon(0, row.open ? openIcon : closedIcon);
        if (row.open) {
            parent = item;
            current = item;
        }
    }
    expandAll();
    setCurrentItem(current);
}
