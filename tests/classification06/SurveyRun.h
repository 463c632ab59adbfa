#pragma once
// The sections of one ISYBAU 2006 survey classified in the automatic assessment, as the survey's
// node in the tree classifies them.
#include "classification06/Isybau06Bewerter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace classification06test {

inline void classifySurvey(int32_t survey)
{
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    ASSERT_TRUE(b);
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = true;
    b->setParameter(p);
    b->BewerteByNode(1, survey, -1);
}

} // namespace classification06test
