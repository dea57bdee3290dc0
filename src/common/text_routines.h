#pragma once
// Small shared routines that windows call from their event handlers, their part without
// widgets: numeric and apostrophe key filters, a short wait that keeps the windows alive, and
// text routines: accents and punctuation out, proper-case names, digits only, in-place
// replacement, and the check digits of CNPJ and CPF numbers. The common key filter, focus and
// text selection, which act on controls, are in common/widgets/text_routines.h.
#include <QString>
#include <QVariant>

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
void BloqueiaApostrofo(qint16 &KeyAscii);
