/*
 * Keeps a combo box of mount points in step with a DirectoryList. A choice in the box moves the
 * list, whose directoryChanged() signal leads back to follow(), which selects the mount holding
 * the new folder.
 */
#include "installer/DriveBox.h"

#include "installer/DirectoryList.h"

#include <QDir>
#include <QStorageInfo>

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent) {
    setMountPoints(mountedVolumes());
    // activated() comes only from the user's choice, so setCurrentIndex() in follow() does not
    // start another round.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (list_ && index >= 0)
            list_->setDirectory(itemText(index));
    });
}

QStringList DriveBox::mountedVolumes() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    // Windows has a root for each drive, and those are all there is.
    if (!roots.contains(QDir::rootPath()))
        roots.append(QDir::rootPath());
    roots.sort();
    return roots;
}

void DriveBox::setMountPoints(const QStringList& mountPoints) {
    clear();
    addItems(mountPoints);
    if (list_)
        follow(list_->directory());
}

void DriveBox::setDirList(DirectoryList* list) {
    list_ = list;
    connect(list_, &DirectoryList::directoryChanged, this, &DriveBox::follow);
    // The signal reports later changes only; the present folder has to be fetched once.
    follow(list_->directory());
}

void DriveBox::follow(const QString& directory) {
    QStringList mounts;
    for (int i = 0; i < count(); ++i)
        mounts.append(itemText(i));
    // With no matching mount, indexOf() gives -1, which clears the selection.
    setCurrentIndex(static_cast<int>(mounts.indexOf(mountPointOf(directory, mounts))));
}
