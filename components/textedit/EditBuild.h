#pragma once
// The two builds of the editor component, made from one code base: the fuller build ZephEditor
// (class CZephEdit, window frmZephEdit) with the margins dialog, the page field of the go-to
// dialog and the page label and range test when printing, and the older build fqEditor (class
// CfqEdit, window frmFqEdit), which the program creates.

namespace textedit {

enum class Build { Zeph, Fq };

inline bool isZeph(Build build)
{
    return build == Build::Zeph;
}

} // namespace textedit
