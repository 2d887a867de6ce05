# Board test program (included from roms-src/CMakeLists.txt): vtrntest.zip, same members as a
# game set of the new layout.
set(BT_RELS ${CRT0})
sdcc_object(rel bt ${ROMSRC}/boardtest/boardtest.c)
list(APPEND BT_RELS ${rel})
sdas_object(rel bt ${ROMSRC}/boardtest/bt_asm.s)
list(APPEND BT_RELS ${rel})
sdcc_object(rel bt ${ROMSRC}/common/video.c)
list(APPEND BT_RELS ${rel})
sdcc_link(${OBJ}/boardtest.ihx 0x0100 0xC400 ${BT_RELS})

add_custom_command(OUTPUT ${GEN}/bt/vk_main0_n.bin ${GEN}/bt/vk_main1.bin ${GEN}/bt/vk_main2.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GEN}/bt
  COMMAND ${PY} ${TOOLS}/ihx2bin.py ${OBJ}/boardtest.ihx ${GEN}/bt/vk_main0_n.bin 0 0x8000 --sum16 0x7FFE
  COMMAND ${PY} ${TOOLS}/testbanks.py ${GEN}/bt/vk_main1.bin ${GEN}/bt/vk_main2.bin
  DEPENDS ${OBJ}/boardtest.ihx ${TOOLS}/ihx2bin.py ${TOOLS}/testbanks.py
  COMMENT "Board test program images" VERBATIM)

vtrn_romset(${ROMS_OUT}/vtrntest.zip vk_main0_n.bin ${GEN}/bt/vk_main0_n.bin ${GEN}/bt/vk_main1.bin
            ${GEN}/bt/vk_main2.bin)
list(APPEND ROM_ARCHIVES ${ROMS_OUT}/vtrntest.zip)
vtrn_symbols(vtrntest "" ${OBJ}/boardtest)
vtrn_symbols(vtrntest .sound ${OBJ}/sound noi map)
