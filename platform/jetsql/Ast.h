#pragma once
// The syntax tree of a Jet statement, as the parser reads it.

#include <QString>

#include <memory>
#include <vector>

namespace jetsql::ast {

struct Select;

enum class ExprKind {
    Number, // text: the literal
    String, // text: the value
    Date,   // text: the storage text of the date
    Null,
    Bool,     // text: "-1" or "0"
    Name,     // qualifier.text, or text alone; bracketed when written in [] or ``
    Star,     // qualifier.* or *
    Question, // ?
    AtName,   // @text
    Unary,    // text: "-", "+", "NOT"; args[0]
    Binary,   // text: the operator in upper case ("+", "&", "AND", "MOD", ...); args[0], args[1]
    Between,  // args: value, low, high; negated
    In,       // args[0] value, args[1..] list, or select; negated
    IsNull,   // args[0]; negated for IS NOT NULL
    Like,     // args[0] value, args[1] pattern; negated
    Call,     // text: function name; args; star for Count(*); distinct for Count(DISTINCT x)
    Subquery, // select
    Exists    // select
};

struct Expr {
    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    ~Expr();

    ExprKind kind = ExprKind::Null;
    int pos = 0;
    QString text;
    QString qualifier;
    bool bracketed = false;
    bool negated = false;
    bool star = false;
    bool distinct = false;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Select> select;
};
using ExprPtr = std::unique_ptr<Expr>;

struct Source {
    enum class Kind { Table, Subquery, Join };
    Kind kind = Kind::Table;
    int pos = 0;
    QString name;  // Table: the table or view
    QString alias; // Table, Subquery
    std::unique_ptr<Select> select;
    QString joinType; // Join: "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
    std::unique_ptr<Source> left;
    std::unique_ptr<Source> right;
    ExprPtr on;
    bool parenthesized = false;
};
using SourcePtr = std::unique_ptr<Source>;

struct SelectItem {
    ExprPtr expr;
    QString alias;
    int pos = 0;
};

struct OrderItem {
    ExprPtr expr;
    QString direction; // "", "ASC", "DESC"
};

enum class Quantifier { All, Distinct, DistinctRow };

struct SelectCore {
    int pos = 0;
    Quantifier quantifier = Quantifier::All;
    QString top; // TOP n: the number, empty without TOP
    std::vector<SelectItem> items;
    QString into;                // SELECT ... INTO table
    std::vector<SourcePtr> from; // comma-separated sources
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct Select {
    std::vector<SelectCore> cores;
    std::vector<QString> operators; // between cores: "UNION", "UNION ALL"
    std::vector<OrderItem> orderBy;
};

struct Assignment {
    ExprPtr target; // Name
    ExprPtr value;
};

struct ColumnDef {
    QString name;
    QString type;
    int size = -1;
    bool notNull = false;
    int pos = 0;
};

struct Statement {
    enum class Kind { Select, Insert, Update, Delete, AlterAdd, AlterDrop };
    Kind kind = Kind::Select;
    std::vector<std::pair<QString, int>> declaredParameters; // PARAMETERS: name and position
    std::unique_ptr<Select> select;                          // Select; Insert ... SELECT
    QString table;                                           // Insert, AlterAdd, AlterDrop target
    int tablePos = 0;
    std::vector<QString> columns;             // Insert column list
    std::vector<std::vector<ExprPtr>> values; // Insert ... VALUES
    std::vector<SourcePtr> sources;           // Update, Delete
    std::vector<Assignment> assignments;      // Update
    ExprPtr where;                            // Update, Delete
    QString deleteTarget;                     // Delete t.*: t; "" for * or none
    int deleteTargetPos = 0;
    ColumnDef column; // AlterAdd, AlterDrop
};

// A long chain (a OR b OR c ...) is a tree as deep as the chain is long: its nodes are released
// one by one from a list, never by a recursion as deep as the tree.
inline Expr::~Expr()
{
    std::vector<ExprPtr> pending = std::move(args);
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        if (!e)
            continue;
        for (ExprPtr& a : e->args)
            pending.push_back(std::move(a));
        e->args.clear();
    }
}

} // namespace jetsql::ast
