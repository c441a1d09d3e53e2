/*
 * Keeps the program's lasting settings as strings in a QSettings store and turns them back into
 * typed values. The readers share one text helper and fall back when a value is missing or
 * malformed. Several writers remove a key instead of storing its default. Only WriteSettings syncs
 * the store and checks its status, so the window and residual plot writers must run before it for
 * their values to come under that check.
 */
#include "app/AppSettings.h"

#include <QSettings>
#include <QStringList>
#include <stdexcept>

#include "common/NumberText.h"

namespace orvelle::app {

namespace {

// A hand-edited value with a comma reads back as a list; it is still the text that was stored.
QString TextValue(const QSettings& store, const char* key, const char* fallback) {
  const QVariant value = store.value(key, QString(fallback));
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
  return value.toString();
}

}  // namespace

QString ReadFunction(const QSettings& store) {
  return TextValue(store, kFunctionKey, kDefaultFunction);
}

void ReadCalcSettings(const QSettings& store, fit::CalcSettings& settings) {
  const NumberRead exactness =
      ReadNumberText(TextValue(store, kExectnessKey, kDefaultExectness).toStdString());
  // What the Options dialog would refuse (it admits a number in its range only) gives way to the
  // default, so that no run takes it; a number beyond the Real6 range faults as there.
  settings.Exectness = fit::CalcSettings{}.Exectness;
  // The default is already in place, so if the Real6 conversion faults, the exactness is still
  // usable and the flags keep the caller's values.
  if (exactness.ok) {
    const Real6 stored(exactness.value);
    if (fit::ExectnessInRange(stored)) settings.Exectness = stored;
  }
  bool ok = false;
  const qlonglong flag = TextValue(store, kMSumFlagKey, kDefaultMSumFlag).toLongLong(&ok);
  // The mask wraps instead of clamping: 257 becomes 1 and -1 becomes 255. Text that is not an
  // integer gives 0.
  settings.MSumFlag = ok ? static_cast<std::uint8_t>(flag & 0xFF) : 0;
  settings.Refine = TextValue(store, kRefineKey, "0").trimmed() == "1";
  settings.AbsoluteSigma = TextValue(store, kAbsoluteSigmaKey, "0").trimmed() == "1";
}

void WriteSettings(QSettings& store, const QString& function, const fit::CalcSettings& settings) {
  store.setValue(kFunctionKey, function);
  store.setValue(kExectnessKey, QString::fromStdString(FormatScientific(settings.Exectness, 6)));
  store.setValue(kMSumFlagKey, QString::fromStdString(FormatInteger(settings.MSumFlag)));
  if (settings.Refine) {
    store.setValue(kRefineKey, "1");
  } else {
    store.remove(kRefineKey);
  }
  if (settings.AbsoluteSigma) {
    store.setValue(kAbsoluteSigmaKey, "1");
  } else {
    store.remove(kAbsoluteSigmaKey);
  }
  store.sync();
  // setValue and remove return no result, so a failed write shows only in the status after the
  // sync.
  if (store.status() != QSettings::NoError) {
    throw std::runtime_error("Cannot write the settings to " + store.fileName().toStdString());
  }
}

std::optional<QSize> ReadWindowSize(const QSettings& store, bool& maximized) {
  maximized = TextValue(store, kWindowMaximizedKey, "0").trimmed() == "1";
  const QStringList parts = TextValue(store, kWindowSizeKey, "").split('x');
  // A missing size reads as empty text, which splits into one part and ends here, with maximized
  // already set.
  if (parts.size() != 2) return std::nullopt;
  bool wide = false, high = false;
  const QSize size(parts[0].trimmed().toInt(&wide), parts[1].trimmed().toInt(&high));
  if (!wide || !high || size.width() <= 0 || size.height() <= 0) return std::nullopt;
  return size;
}

void WriteWindowSize(QSettings& store, QSize size, QSize formSize, bool maximized) {
  if (size == formSize || !size.isValid()) {
    store.remove(kWindowSizeKey);
  } else {
    store.setValue(kWindowSizeKey, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
  }
  if (maximized) {
    store.setValue(kWindowMaximizedKey, "1");
  } else {
    store.remove(kWindowMaximizedKey);
  }
}

bool ReadResidualPlot(const QSettings& store) {
  // Any text other than "0", even an empty one, counts as on.
  return TextValue(store, kResidualPlotKey, "1").trimmed() != "0";
}

void WriteResidualPlot(QSettings& store, bool shown) {
  if (shown) {
    store.remove(kResidualPlotKey);
  } else {
    store.setValue(kResidualPlotKey, "0");
  }
}

}  // namespace orvelle::app
