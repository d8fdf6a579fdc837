// Seeds of the markup target for every element the markup reader knows: each container tag with
// its attributes, pictures and their sizes, line breaks, links of every form the chat keeps or
// drops, nesting, entities, sizes past their bounds, and lines long enough to wrap and to fill
// the box. Written by the markup reader's own vocabulary, one seed per line of the table.
#include "SeedWriters.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/net/ChatMarkup.h"
#include "app/panels/social/ChatLine.h"
#include "app/panels/social/PlayerMenu.h"

namespace {

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::string nested(int depth) {
    static const char* const kTags[] = {"b", "i", "u", "del", "font size='18'", "outline", "glow", "a href='tips_1'"};
    std::string open, close;
    for (int d = 0; d < depth; ++d) {
        const std::string tag = kTags[d % std::size(kTags)];
        open += "<" + tag + ">";
        close = "</" + tag.substr(0, tag.find(' ')) + ">" + close;
    }
    return open + "深" + close;
}

}  // namespace

int seeds::writeMarkupElements(const std::string& dir) {
    std::string out = dir;
    if (out.back() != '/') out += '/';
    std::filesystem::create_directories(out);
    const std::string cjk = repeat("天下英雄出我辈", 12);
    const std::string words = repeat("word and more words ", 30);
    chatline::Outgoing position;
    position.vip = 3, position.posMapName = "新手村", position.posLink = chatline::positionLink("novice", 20, 30, "新手村");
    const std::vector<std::string> table = {
        // Fonts: face, size (in range, below, above the bound, malformed), colours of each form.
        "<font face='DFYuan.ttf' size='24' color='#FF8800'>金</font>",
        "<font size='0.5' color='00FF00'>小</font><font size='100000'>大</font><font size='-3'>负</font>",
        "<font size='abc' color='#12345'>坏</font><font color='#GGGGGG'>坏</font><font color=''>空</font>",
        "<font size=20 color=#0000FF>unquoted</font><FONT COLOR=\"#FFFFFF\">upper</FONT>",
        // Each style container, and each closed out of order.
        "<b>粗</b><i>斜</i><u>下</u><del>删</del>",
        "<outline color='#000000' size='2'>描</outline><outline size='99'>粗描</outline><outline size='-1'>x</outline>",
        "<glow color='#FFFF00'>光</glow><glow>默认</glow>",
        "<b><i>交</b>错</i><u>未闭",
        // Links: the chat's own forms, a server script, and ones the chat drops.
        "<a href='tips_1001'>[剑]</a><a href='item_5'>物</a><a href='voice_7'>声</a>",
        "<a href='event:guild_天下' color='#00FF00'>[天下]</a><a href='event:local_func_open'>开</a>",
        "<a href='event:local_goto_novice_20_30_noFeiXie'>去</a><a href='local_walkto_town_1_2_3_noFeiXie'>走</a>",
        "<a href='event:local_goto_novice_20_30'>飞</a><a href='event:lua_run'>跑</a><a href='http://x'>外</a>",
        // Pictures: names, kinds, display and box sizes, parameters, and names refused.
        "<img src='img_rednode.png' width='20' height='20'/><img src='ui/a.jpg' type='1' w='30' h='30'/>",
        "<img src='img_rednode.png' cue='item_3'/><img src='img_rednode.png' lua='open_bag'/>"
        "<img src='img_rednode.png' href='tips_2'/>",
        "<img src='../up.png'/><img src='/abs.png'/><img src='a//b.png'/><img src='x.gif'/><img w='40'/>",
        "<img src='big.png' width='100000' height='-5' type='1e9'/><img/></img>",
        // Line breaks: tags, new lines, carriage returns, breaks past the box's height.
        "一<br>二<br/>三</br>四\n五\r\n六",
        repeat("行<br/>", 40),
        // Entities known and unknown, stray angle brackets, broken tags.
        "&lt;b&gt; &amp; &quot;q&quot; &apos;a&apos; &nbsp; &#65; & alone",
        "a < b > c <1> <> </> <b <font size='1' <font color='#FF0000'", "<unknown attr='1'>kept</unknown><x/>",
        // The chat's item notation, a line of the chat's own, over-long lines to wrap and cut.
        "看##屠龙刀##和##倚天剑##还有##", ChatMarkup::playerLine("##屠龙刀## <b>不是标记</b>"),
        cjk, words, repeat("x", 3000), "<font size='40'>" + cjk + "</font>" + "<img src='a.png' width='900'/>",
        // Nesting deeper than any screen writes.
        nested(8), nested(64),
        // Other players' lines as their clients write them: the position button's link (alone, in
        // a typed line, with a map name that needs escaping), the guild invitation (a plain name,
        // one with markup characters, one over the name's bound), the VIP head.
        chatline::positionLink("novice", 20, 30, "新手村"), chatline::compose("在新手村集合", position),
        chatline::positionLink("v003", -5, 123456789, "<地图>"), chatline::positionLink("town_2", 1, 2, "镇"),
        PlayerMenu::guildInvitation("龙门", "#00FF00"), PlayerMenu::guildInvitation("<b>&'\"", "#FF0000"),
        PlayerMenu::guildInvitation(repeat("长", 30), "#00FF00"), PlayerMenu::guildInvitation("会", "#GG0000"),
        chatline::positionLink("novice", 1, 2, "一") + PlayerMenu::guildInvitation("龙门", "#0000FF") + "尾",
        // Tags of every form the reader takes or turns to text: double quotes, upper-case keys,
        // spaces around "=", entities in values, a closing tag with attributes, a self-closing tag
        // followed by more, a value never closed, a key without a value.
        "<FONT COLOR = \"#FF0000\" Size= '20' >红</FONT ><img src=\"a&amp;b.png\" />",
        "<a href='tips_&lt;1&gt;' cue='item_&quot;2&apos;'>x</a></font color='#FF0000'><br/ x>",
        "<font color='#FF0000>open</font><font color>bare</font><font =''>noname</font><font color=red>",
        "<a href='event:local_goto_novice_20_30_a_noFeiXie'>6</a><a href='local_walkto_town_1_2_3_x_noFeiXie'>7</a>",
        "<a href='event:local_goto_novice_20_30_noFeiXie'>x<b>y</b></a><a href='event:local_goto_n-1_2_3_noFeiXie'>z</a>",
        "<a href='event:local_goto_novice_x_30_noFeiXie'>a</a><a href='event:local_goto_novice_20_30_noFeiXie'>",
        "<a color='#00FF00' href='event:guild_龙门'>[别名]</a><a color='#00FF00' href='event:guild_龙门>",
        // A guild name cut inside a character, as a byte-bounded field cuts it.
        PlayerMenu::guildInvitation(std::string("龙门").substr(0, 4), "#00FF00"),
        // Lines just over the bound, cut inside a character.
        repeat("x", int(ChatMarkup::kMaxLineBytes) - 1) + "天下", repeat("天", 400),
    };
    int n = 0;
    for (const std::string& text : table) {
        char name[32];
        std::snprintf(name, sizeof name, "element-%03d", n++);
        std::ofstream(out + name, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    std::printf("seed_corpus: %d markup elements into %s\n", n, out.c_str());
    return 0;
}
