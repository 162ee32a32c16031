#pragma once

#include <QComboBox>
#include <QStringList>

class DirectoryList;

// The mount points (on Windows the drives) to choose from; it follows the directory list and
// moves it to the root of the chosen mount.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr);

    static QStringList mountedVolumes();

    void setMountPoints(const QStringList& mountPoints);
    void setDirList(DirectoryList* list);

private:
    void follow(const QString& directory);

    DirectoryList* list_ = nullptr;
};
