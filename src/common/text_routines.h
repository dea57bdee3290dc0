#pragma once
// Small shared routines that windows call from their event handlers: the common key filter
// (upper case as typed, Enter moves to the next control), numeric and apostrophe key filters,
// focus and text selection, a short wait that keeps the windows alive, and text routines:
// accents and punctuation out, proper-case names, digits only, in-place replacement, and the
// check digits of CNPJ and CPF numbers.
#include <QString>
#include <QVariant>

class QWidget;
class KeyPreview;

// Gives `ctl` the focus when it is visible and enabled and its container is enabled.
void SetaFoco(QWidget *ctl);
// Selects the whole text of a text box (nothing for a control without a text selection).
void SelecionaTexto(QWidget *ctl);

QString RetiraCaracteresEspeciais(const QString &texto);
// Rewrites `texto` to its lower-case form followed by one blank and returns the proper-case name.
QString FormataNomeProprio(QString &texto);

// "True", "False", or "" after an error (shown in a box). ValidaCNPJ reduces `cnpj` to its
// digits; both complete `bloqueiaZerado` (0) from the company setting
// FLAG_BLOQUEIA_CADASTRO_CLIENTE_CPD_ZERADO (-1 when it is set).
QString ValidaCNPJ(QString &cnpj, qint16 &bloqueiaZerado);
QString ValidaCPF(const QString &cpf, qint16 &bloqueiaZerado);

QString SoNumeros(const QString &texto);
QString RetiraNumeros(const QString &texto);
// Overwrites, character for character, every place where `de` occurs (case ignored) with
// `para`; the length never changes. A null `texto` gives ""; a null `de` or `para` returns
// `texto` unchanged.
QString SubstituiCaracteres(const QVariant &texto, const QVariant &de, const QVariant &para);

// Lets pending window messages run for `segundos` seconds.
void Aguarda(float segundos);

// Key filters over a typed key code (Windows-1252; 0 cancels the key).
void ValidaTeclaNumerica(qint16 &KeyAscii, qint16 soInteiro);
void ValidaTeclaNumerica(int &KeyAscii, qint16 soInteiro);
// caixa 0: upper case; 1: lower case; other values: as typed. Enter becomes a Tab key press
// (the focus moves on) and is cancelled.
void TrataTeclaPressionada(qint16 &KeyAscii, qint16 caixa);
void BloqueiaApostrofo(qint16 &KeyAscii);
// Posts a press (pressiona non-zero) or release of the virtual key to the focused control.
void EnviaTecla(qint32 codigoTecla, qint16 pressiona);

// Installs the common key filter on a window: every key typed in it goes through
// TrataTeclaPressionada with `caixa`.
KeyPreview *installKeyHandling(QWidget *window, qint16 caixa = 0);
