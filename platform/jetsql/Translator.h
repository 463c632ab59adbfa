#pragma once
// Writes the SQLite form of a parsed Jet statement: resolves names against the schema and the
// statement's own tables and aliases, numbers the parameters, and chooses for each operator and
// function the SQLite expression or registered function with Jet's meaning.

#include "Ast.h"
#include "JetSql.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace jetsql {

class Translator {
public:
    Translator(const QString& statement, const SchemaNames& names, Measure measure = Measure::InStatement);
    Translation translate(const ast::Statement& st);
    // A condition over the columns of one table or view (source).
    Translation translateCondition(const ast::Expr& condition, const QString& source);

private:
    enum class Ctx { Value, Condition };
    enum class Clause { Select, Where, GroupBy, Having, On, OrderBy, Other };
    enum class Type { Unknown, Text, Number, Date, Bool, Null };

    struct Out {
        QString sql;
        Type type = Type::Unknown;
        bool column = false;       // a plain column reference (brings its own collation and type)
        bool predicate = false;    // a truth value of SQLite (1/0/NULL)
        QString columnName;        // column: the name SQLite gives the result column
        QString qualifier;         // column: its table or alias as written in the SQL
        qsizetype textLength = -1; // a text literal: its length
    };
    struct ColumnOut {
        QString name;
        Type type = Type::Unknown;
        int size = 0; // a column of a table: its textSizeOf
    };
    struct SourceInfo {
        QString key;       // case-folded qualifier
        QString qualifier; // alias, or the table's name as the database spells it
        QString tableName; // Table: the name as the database spells it
        bool isTable = false;
        const SchemaNames::Table* table = nullptr;
        bool columnsKnown = false;
        QHash<QString, ColumnOut> columns; // key: case-folded
        QStringList order;                 // the keys of columns in their declared order
    };
    struct ItemInfo {
        QString sql;
        Type type = Type::Unknown;
        bool column = false;
        QString alias;
    };
    struct Scope {
        Scope* parent = nullptr;
        std::vector<SourceInfo> sources;
        Clause clause = Clause::Other;
        QHash<QString, ItemInfo> earlierAliases; // select list: aliases of the items before
        QHash<QString, ItemInfo> aliases;        // ORDER BY: aliases of the select list
    };
    struct CoreOut {
        QString sql;
        std::vector<ColumnOut> columns;
        bool columnsKnown = true;
        std::unique_ptr<Scope> scope;
    };
    struct SelectOut {
        QString sql;
        std::vector<ColumnOut> columns;
        bool columnsKnown = true;
    };
    enum class Lookup { Found, NotFound, Unknown };

    [[noreturn]] void fail(const QString& what, int pos) const;
    // Refuses the statement as nested too deeply when the stack holds no more levels of a walk.
    void requireStack(int pos) const;

    // Statements
    QString translateSelectStatement(const ast::Statement& st, bool& returnsRows);
    QString translateInsert(const ast::Statement& st);
    static bool converts(Type value, Type column);
    static bool isParameter(const QString& sql);
    static bool mayNotFit(const Out& value, int size);
    QString assigned(const Out& value, const ColumnOut& column);
    QString translateUpdate(const ast::Statement& st);
    QString translateDelete(const ast::Statement& st);
    QString translateAlter(const ast::Statement& st);

    SelectOut emitSelect(const ast::Select& sel, Scope* parent);
    CoreOut emitCore(const ast::SelectCore& core, Scope* parent);
    void collectSources(const ast::Source& src, Scope& scope, Scope* parentForDerived);
    QString emitSource(const ast::Source& src, Scope& scope);
    QString emitFrom(const std::vector<ast::SourcePtr>& from, Scope& scope);
    static bool hasParenthesizedJoin(const ast::Source& src);
    static bool hasRightJoin(const ast::Source& src);
    const SourceInfo* findSource(const Scope& scope, const QString& qualifier) const;
    const SourceInfo* firstTableSource(const ast::Source& src, const Scope& scope) const;
    Lookup lookupColumn(const SourceInfo& src, const QString& name, ColumnOut& out) const;

    // Expressions
    Out expression(const ast::Expr& e, Scope& scope, Ctx ctx);
    Out emitName(const ast::Expr& e, Scope& scope);
    Out emitBinary(const ast::Expr& e, Scope& scope, Ctx ctx);
    Out binaryOf(const ast::Expr& node, const Out& a, const Out& b);
    std::optional<Out> plusChain(const std::vector<const ast::Expr*>& spine,
                                 const std::vector<Out>& operands) const;
    std::optional<Out> textJoin(const std::vector<const ast::Expr*>& spine,
                                const std::vector<Out>& operands) const;
    Out emitLogical(const ast::Expr& e, Scope& scope, Ctx ctx);
    static QString logicalOf(const QString& op, bool logical, const QString& a, const QString& b);
    Out emitConcat(const ast::Expr& e, Scope& scope);
    Out emitCall(const ast::Expr& e, Scope& scope);
    Out emitAggregate(const ast::Expr& e, const QString& upper, Scope& scope);
    Out asValue(Out o) const;
    QString valueSql(const ast::Expr& e, Scope& scope);
    QString conditionSql(const ast::Expr& e, Scope& scope);
    bool isPredicate(const ast::Expr& e) const;
    bool containsAggregate(const ast::Expr& e) const;

    QString parameter(const QString& name, int pos);
    QString positionalParameter(int pos);
    void declareParameters(const ast::Statement& st);
    // The statement with its parameters numbered ?1, ?2, ...; their names to names, the measures
    // left to the caller to measured.
    QString finish(const QString& sql, QStringList& names,
                   std::vector<MeasuredParameter>* measured = nullptr) const;

    static QString quoteName(const QString& name);
    static QString quoteText(const QString& text);
    static Type typeOf(ColumnType t);
    static bool textual(Type t) { return t == Type::Text || t == Type::Unknown; }
    static bool numeric(Type t) { return t == Type::Number || t == Type::Bool; }
    QString collated(const Out& o) const;

    QString m_statement;
    const SchemaNames& m_names;
    struct Param {
        QString name;
        int firstPos = 0;
        int declaredOrder = -1;
    };
    std::vector<Param> m_params;
    Measure m_measure = Measure::InStatement;
    std::vector<MeasuredParameter> m_measured; // AtBind: index into m_params until finish numbers it
    QHash<QString, int> m_paramIndex;          // case-folded name -> index into m_params
    QHash<const ast::Source*, SelectOut> m_derived;
    QHash<const ast::Source*, QString> m_derivedNames; // the names given derived tables without alias
    bool m_swapRightJoins = false; // while the FROM of a select is written: RIGHT JOIN as LEFT JOIN
};

} // namespace jetsql
