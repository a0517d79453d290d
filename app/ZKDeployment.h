#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "cloud/connection/ZKNTrunkSettings.h"
#include "downloads/ZKNZkdl.h"

// Where this installation's store lives: its addresses, the keys it shares
// with the application and its link schemes. They are the entries of the
// "Trunkroom" string table, which the resources ship with every value
// empty; a system file and then the user's own file may set them:
//   $XDG_CONFIG_DIRS/zkreader/deployment.json (default /etc/xdg; the first
//   directory listed wins), then $XDG_CONFIG_HOME/zkreader/deployment.json
//   (default ~/.config).
// Each file is one JSON object of string members named by keys(). A file
// that cannot be read whole gives what it could read before the fault; the
// faults are told in one message and never stop the start.
class ZKDeployment {
 public:
  static const QString TableName;  // "Trunkroom"
  static const QString FileName;   // "zkreader/deployment.json"

  // Every deployment key, in the README's order.
  static const QStringList& keys();
  // A PEM file of further certificate authorities to trust, for a store of
  // one's own (the demo's): only the override files may name one, and the
  // resources' table has no such key.
  static const QString CAFileKey;  // "trunk CA file"

  // One value per key of keys(); empty when no file sets it.
  QHash<QString, QString> values;
  // One line per fault met; empty when every file read well.
  QStringList problems;

  // The table in the resources, then every override file in order (a later
  // file's value wins, an empty value included). Absent files are skipped.
  static ZKDeployment read(const QString& resourceTablePath, const QStringList& overridePaths);
  // The override files to read, least important first.
  static QStringList overridePaths();
  // Reads the main bundle's table and the override files, installs the
  // result and warns once when something could not be read.
  static ZKDeployment load();

  QString value(const QString& key) const { return values.value(key); }
  ZKNTrunkSettings trunkSettings() const;
  ZKNZkdlSettings zkdlSettings() const;
  // The second link scheme's name without "://"; empty when none is set.
  QString secondScheme() const;
  // The one start-up message; empty when there was no fault.
  QString message() const;
  // Makes these the values of the main bundle's table and of the trunk
  // room's and the links' settings, and trusts the CA file's authorities.
  void install() const;
};
