/*
 * Builds the game's text tables and voice files from static lists of numbered lines, each in
 * French and English. make_text_tables writes the zone and tool tables and, per hero, a refusal
 * table and a dialogue table; each table concatenates some lists and keys every row by its line
 * number. dialogue_of fixes which lists make up each hero's dialogue and in what order. The
 * hermit's shared lists are part of both heroes' tables. make_voices walks the same lists and
 * speaks each French line through espeak-ng, using run_capture to run the program and speak to
 * turn its streamed output into a complete wave file. It then stores the file under a path made
 * from the hero and the line number.
 */
#include "tools/demo/texts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "resources/spoken_lines.h"
#include "resources/text_table.h"
#include "resources/wav.h"

namespace {

// number is the key a row is stored under in its table. french and english are UTF-8 and are
// converted to UTF-16 when a table is built.
struct Line {
    int number;
    const char* french;
    const char* english;
};

// Zone names, numbered by scene: the caption over an exit that leads there.
const Line k_zones[] = {
    {1, "La chambre de Tovi", "Tovi's room"},
    {3, "La hutte du bûcheron", "The woodcutter's hut"},
    {4, "La clairière", "The clearing"},
    {5, "Le gué du ruisseau", "The brook ford"},
    {6, "La vieille chapelle", "The old chapel"},
    {12, "La pierre aux images", "The picture stone"},
    {19, "Chez l'ermite", "The hermit's hearth"},
    {24, "La vieille route", "The old road"},
    {31, "Le camp de Brask", "Brask's camp"},
    {84, "La route continue", "The road on"},
    {86, "Le choix du héros", "The choice of the hero"},
};

// Tool names, numbered by object.
const Line k_tools[] = {
    {0, "Bouteille", "Bottle"}, {5, "Hache", "Axe"},         {39, "Cruche d'eau", "Jug of water"},
    {40, "Cruche", "Jug"},      {42, "Hachette", "Hatchet"}, {43, "Bois sec", "Firewood"},
};

// Refusal and comment lines: what a hero says about a look zone (the zone's text number).
const Line k_tovi_remarks[] = {
    {0, "Un nid d'oiseau, vide depuis longtemps.", "A bird's nest, empty for a long time."},
    {1, "Du bois coupé, bien sec.", "Chopped wood, nice and dry."},
    {2, "Je ne peux pas faire ça.", "I can't do that."},
    {3, "Ces vieilles marches montent vers le sentier.", "These old steps lead up to the path."},
    {4, "Un vieux puits. L'eau sent la mousse.", "An old well. The water smells of moss."},
    {5, "Les cendres d'un feu de camp. Elles sont froides.",
     "The ashes of a campfire. They are cold."},
    {6, "Un champignon rouge à pois blancs. Mieux vaut ne pas y toucher.",
     "A red toadstool with white spots. Better leave it alone."},
    {7, "Le ruisseau chante sur les pierres.", "The brook sings over the stones."},
    {8, "Une chandelle brûle encore. Quelqu'un vient ici.",
     "A candle is still burning. Someone comes here."},
};
// These use the same numbers 0 to 8 as the other hero's remarks, so a look zone's text number
// selects each hero's own remark from his own table.
const Line k_brask_remarks[] = {
    {0, "Un nid. Vide.", "A nest. Empty."},
    {1, "Du bois. Pratique pour l'hiver.", "Wood. Handy for the winter."},
    {2, "Pas question.", "No way."},
    {3, "Des marches. Mes genoux s'en souviendront.", "Steps. My knees will remember them."},
    {4, "Un puits. J'ai soif rien qu'à le regarder.", "A well. Looking at it makes me thirsty."},
    {5, "Quelqu'un a campé ici. Pas récemment.", "Someone camped here. Not recently."},
    {6, "Je ne mange pas ce genre de chose.", "I don't eat that sort of thing."},
    {7, "De l'eau froide. Parfait pour les pieds.", "Cold water. Just right for the feet."},
    {8, "Une chandelle. Ce n'est pas moi qui l'ai allumée.", "A candle. I didn't light it."},
};

// Dialogue lines.
// Tovi's lines in his room (scene 1).
const Line k_tovi_dialogue[] = {
    {0, "Voilà la bouteille du vieux. Je la garde.", "There's the old man's bottle. I'll keep it."},
    {1, "Je ne peux pas partir comme ça. Le vieux a besoin de moi.",
     "I can't just leave. The old man needs me."},
    {2, "Tiens, grand-père. Ta bouteille.", "Here, grandfather. Your bottle."},
    {3, "Le coffre est fermé. Il y a quelque chose de lourd dedans.",
     "The chest is locked. Something heavy is inside."},
    {4, "Le coffre. Toujours fermé.", "The chest. Still locked."},
    {5, "Le buffet du vieux. Des bols, du pain sec.", "The old man's cupboard. Bowls, dry bread."},
    {6, "La marmite. Ça sent la soupe d'hier.", "The pot. It smells of yesterday's soup."},
    {7, "La lampe fume un peu. Elle éclaire quand même.",
     "The lamp smokes a little. It still gives light."},
    {8, "Du bois pour le feu. Il en faudra encore.", "Wood for the fire. We'll need more."},
    {9, "La porte est coincée. Je vais la pousser.", "The door is stuck. I'll push it."},
    {10, "Grand-père, j'ai trouvé ta bouteille.", "Grandfather, I found your bottle."},
    {11, "Il dort. Je ne vais pas le réveiller pour rien.",
     "He's asleep. I won't wake him for nothing."},
    {12, "Il a l'air content. Laissons-le tranquille.", "He looks content. Let's leave him be."},
    {13, "Quel sommeil ! Le feu est presque éteint.", "What a sleep! The fire is nearly out."},
    {14, "Il a tout bu d'un trait. Il veut que j'aille voir dehors.",
     "He drank it all at once. He wants me to go and look outside."},
    {15, "D'accord, grand-père. J'y vais.", "All right, grandfather. I'm going."},
};
// Numbers 0 and 1 also appear in the other hero's dialogue. That is fine because each hero has a
// separate table.
const Line k_brask_dialogue[] = {
    {0, "Allons-y. Je n'ai pas toute la journée.", "Let's go. I haven't got all day."},
    {1, "Encore une forêt. J'adore les forêts.", "Another forest. I love forests."},
};

// Brask in his camp (scene 31): waking, the letter, the hatchet, the camp's things, the gate.
const Line k_brask_camp_lines[] = {
    {310, "Déjà le soir ? Ce feu m'a endormi.", "Evening already? This fire sent me to sleep."},
    {311, "Une lettre de l'ermite. Il veut me voir, de l'autre côté du gué.",
     "A letter from the hermit. He wants to see me, across the ford."},
    {312, "Ma hachette. Elle pourra servir.", "My hatchet. It may come in handy."},
    {313, "Le feu tient bon. Il ne faut pas le laisser seul trop longtemps.",
     "The fire is holding. It shouldn't be left alone too long."},
    {314, "Mon abri. Pas un palais, mais il garde la pluie dehors.",
     "My shelter. No palace, but it keeps the rain out."},
    {315, "Le billot. Il a fendu plus de bois que moi.",
     "The chopping block. It has split more wood than I have."},
    {316, "La lettre de l'ermite. Je l'ai déjà lue.", "The hermit's letter. I've read it already."},
    {317, "En route.", "Off we go."},
};

// The lines of the picture stone (scene 12): the hero before the puzzle, after it, and on coming
// back to the whole picture.
const Line k_tovi_stone_lines[] = {
    {20, "Les images de la pierre sont toutes mélangées.", "The stone's pictures are all jumbled."},
    {21, "Voilà ! La hutte sous le soleil.", "There! The hut under the sun."},
    {22, "L'image est entière maintenant.", "The picture is whole now."},
};
// These share numbers 20 to 22 with the other hero's stone lines, so the same number asks for each
// hero's own wording.
const Line k_brask_stone_lines[] = {
    {20, "Un casse-tête. Il ne manquait plus que ça.", "A puzzle. That's all I needed."},
    {21, "Et voilà le travail.", "And that's the job done."},
    {22, "C'est fini, je n'y touche plus.", "It's done, I'm not touching it again."},
};

// Tovi's story in the woods: the jug at the well (scene 4), filled at the ford (scene 5), and the
// water handed to the hermit (scene 19).
const Line k_tovi_woods_lines[] = {
    {40, "Une cruche vide. Elle pourra servir.", "An empty jug. It may come in handy."},
    {50, "L'eau est claire et froide. La cruche est pleine.",
     "The water is clear and cold. The jug is full."},
    {51, "Le gué est trop profond pour moi.", "The ford is too deep for me."},
    {266, "Voici de l'eau du gué, grand-père.", "Here is water from the ford, grandfather."},
};
// Brask's: firewood split at the hut's woodpile (scene 3) for the hermit (scene 19).
const Line k_brask_woods_lines[] = {
    {30, "Et hop ! Du bois sec pour le vieux.", "There! Dry wood for the old man."},
    {31, "J'ai fendu assez de bois pour aujourd'hui.", "I've split enough wood for today."},
    {269, "Du bois sec, comme tu l'as demandé.", "Dry wood, as you asked."},
};

// The conversation at the hermit's hearth (scene 19): the hero's greeting, then the hermit, who
// speaks the same words to either hero in his own voice.
const Line k_tovi_greeting[] = {{257, "Bonjour, grand-père. Vous vivez seul ici ?",
                                 "Good day, grandfather. Do you live here alone?"}};
// Both greetings are number 257, so one number fetches the greeting from whichever hero's table is
// loaded.
const Line k_brask_greeting[] = {{257, "Salut, l'ancien. Il fait bon près de ce feu.",
                                  "Hello, old man. It's warm by this fire."}};
// These lists are placed in both heroes' dialogue tables by dialogue_of. make_voices recognises
// them by address and speaks them in the hermit's voice.
const Line k_hermit_lines[] = {
    {258, "Seul avec mon sanglier, depuis quarante hivers.",
     "Alone with my boar, for forty winters."},
    {259, "Il était petit quand je l'ai trouvé près du gué.",
     "He was small when I found him by the ford."},
    {260, "Si tu vas à la pierre aux images, remets-la en ordre.",
     "If you go to the picture stone, set it in order."},
    {261, "Le feu est bon aujourd'hui.", "The fire is good today."},
    {262, "Mon sanglier t'aime bien, je crois.", "My boar likes you, I think."},
    {263, "Reviens quand tu veux.", "Come back whenever you like."},
};
// What the hermit asks of each hero after his story, and his thanks for the gift.
const Line k_hermit_requests[] = {
    {264, "De l'eau ? Plus tard. Remets d'abord la pierre aux images en ordre.",
     "Water? Later. First set the picture stone in order."},
    {265, "La pierre est entière, je le sens. Apporte-moi de l'eau du gué, j'ai soif.",
     "The stone is whole, I can feel it. Bring me water from the ford, I am thirsty."},
    {267, "Merci. Prends cette carte : la vieille route part de la porte de ton grand-père.",
     "Thank you. Take this map: the old road starts at your grandfather's door."},
    {268, "Mon feu se meurt. Apporte-moi du bois sec, et je te donnerai de quoi avoir chaud.",
     "My fire is dying. Bring me dry wood, and I will give you something warm."},
    {270, "Ce manteau était à mon fils. Porte-le ; la vieille route part de ton camp.",
     "This cloak was my son's. Wear it; the old road starts at your camp."},
};

// The old road (scene 24): the heroes' remarks on its look zones (refusal table), and their last
// lines at the road's end (scene 84, dialogue table).
const Line k_tovi_road_remarks[] = {
    {240, "Une borne. « Vers le monde », dit-elle.", "A waymark. \"To the world\", it says."},
    {241, "Les meules attendent la charrette.", "The haystacks wait for the cart."},
};
// The same numbers 240 and 241 are used in both heroes' lists, for the same look zones.
const Line k_brask_road_remarks[] = {
    {240, "Une borne. Je sais lire, merci.", "A waymark. I can read, thank you."},
    {241, "Du foin. Mon lit de ce soir, peut-être.", "Hay. Tonight's bed, maybe."},
};
// Number 840 is shared with the other hero's last line.
const Line k_tovi_last_line[] = {
    {840, "Avec la carte de l'ermite, le monde m'attend.",
     "With the hermit's map, the world awaits me."},
};
const Line k_brask_last_line[] = {
    {840, "Ce manteau tient chaud. La route peut venir.",
     "This cloak keeps me warm. Let the road come."},
};

// A text table of every line of some lists.
std::vector<uint8_t> table(std::initializer_list<std::span<const Line>> lists, bool english) {
    // Rows keep list order and then line order, with no sorting or duplicate check.
    std::vector<std::pair<int, std::u16string>> rows;
    for (const std::span<const Line> lines : lists)
        for (const Line& l : lines)
            rows.push_back({l.number, utf8_to_utf16(english ? l.english : l.french)});
    return encode_text_table(rows);
}

// The French table is written at `base` and the English one at `english`, from the same lists.
void both(DemoOutput& out, const std::string& base, const std::string& english,
          std::initializer_list<std::span<const Line>> lists) {
    out.add(base, table(lists, false));
    out.add(english, table(lists, true));
}

// Every dialogue line of a hero's table (the hermit's included), in table order.
std::vector<std::span<const Line>> dialogue_of(int hero) {
    // Any hero other than 0 gets the second set. Within each set the line numbers do not repeat,
    // and only hero 1's set includes the camp lines.
    if (hero == 0)
        return {k_tovi_dialogue,   k_tovi_stone_lines, k_tovi_greeting, k_hermit_lines,
                k_hermit_requests, k_tovi_woods_lines, k_tovi_last_line};
    return {k_brask_dialogue,  k_brask_stone_lines, k_brask_greeting,   k_hermit_lines,
            k_hermit_requests, k_brask_woods_lines, k_brask_camp_lines, k_brask_last_line};
}

// Run a program with arguments (no shell) and collect what it writes on its standard output.
bool run_capture(const std::vector<std::string>& argv, std::vector<uint8_t>& output) {
    int fds[2];
    // fds[0] is the read end and fds[1] the write end.
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The child's standard output becomes the pipe's write end. Both original descriptors are
        // then closed, so only standard output refers to the pipe.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        // execvp takes non-const pointers. The strings stay alive because argv outlives the call
        // in the child.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execvp searches PATH and returns only on failure. The child then leaves with 127 through
        // _exit, so no exit handlers or stdio flushes run in the forked copy.
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent has to close its own write end, or read would never see end-of-file after the
    // child exits.
    close(fds[1]);
    uint8_t buf[65536];
    output.clear();
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // An interrupted read is retried. End-of-file or any other error ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.insert(output.end(), buf, buf + n);
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child, retrying when interrupted.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Success requires a normal exit with status 0, so a failed exec (status 127) returns false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The voices: fixed options give the same samples on every run.
struct Voice {
    // Passed to espeak-ng as -v, -p (pitch, 0 to 99) and -s (speed, in words per minute).
    const char* variant;
    const char* pitch;
    const char* speed;
};
// Indexed by hero number, 0 and 1.
const Voice k_voices[2] = {{"fr+m3", "62", "160"}, {"fr+m7", "28", "138"}};
// The hermit: slow and low.
const Voice k_hermit_voice = {"fr+m2", "18", "128"};

// Runs espeak-ng with the voice's options, writing a wave to standard output. On success, `wav` is
// a complete file. On failure, `error` holds the reason and `wav` is left untouched.
bool speak(const Voice& v, const char* text, std::vector<uint8_t>& wav, std::string& error) {
    std::vector<uint8_t> raw;
    if (!run_capture({"espeak-ng", "-v", v.variant, "-p", v.pitch, "-s", v.speed, "--stdout", text},
                     raw)) {
        error = "cannot run espeak-ng (install it with scripts/install-deps.sh)";
        return false;
    }
    WavInfo info;
    std::span<const uint8_t> samples;
    // `samples` points into `raw`, which stays alive until encode_wav has used it.
    if (!read_wav(raw, info, samples)) {
        error = "espeak-ng wrote no wave data";
        return false;
    }
    // Its streamed header leaves the data size open; the file gets the real one.
    info.data_size = static_cast<uint32_t>(samples.size());
    wav = encode_wav(info, samples);
    return true;
}

} // namespace

void make_text_tables(DemoOutput& out) {
    // Zone and tool tables are shared by both heroes and differ only by language; refusal and
    // dialogue tables are per hero.
    both(out, zone_table_path(0), zone_table_path(1), {k_zones});
    both(out, tool_table_path(0), tool_table_path(1), {k_tools});
    both(out, refusal_table_path(0, 0), refusal_table_path(0, 1),
         {k_tovi_remarks, k_tovi_road_remarks});
    both(out, refusal_table_path(1, 0), refusal_table_path(1, 1),
         {k_brask_remarks, k_brask_road_remarks});
    for (int hero = 0; hero < 2; ++hero) {
        // rows[0] collects French and rows[1] English, both in a single pass over the hero's
        // lists.
        std::vector<std::pair<int, std::u16string>> rows[2];
        for (const std::span<const Line> lines : dialogue_of(hero))
            for (const Line& l : lines)
                for (int e = 0; e < 2; ++e)
                    rows[e].push_back({l.number, utf8_to_utf16(e ? l.english : l.french)});
        for (int e = 0; e < 2; ++e)
            out.add(dialogue_table_path(hero, e), encode_text_table(rows[e]));
    }
}

// Stops at the first line that cannot be spoken and returns false, with `error` set by speak.
// Files already added to `out` stay there.
bool make_voices(DemoOutput& out, std::string& error) {
    // The voices speak the base version, which is the one the game shows.
    for (int hero = 0; hero < 2; ++hero) {
        // Both of the hero's remark lists, in the same order as his refusal table.
        const std::span<const Line> remarks[] = {
            hero == 0 ? std::span<const Line>(k_tovi_remarks) : k_brask_remarks,
            hero == 0 ? std::span<const Line>(k_tovi_road_remarks) : k_brask_road_remarks};
        for (const std::span<const Line> lines : remarks)
            for (const Line& l : lines) {
                std::vector<uint8_t> wav;
                if (!speak(k_voices[hero], l.french, wav, error)) return false;
                out.add(refusal_voice_path(hero, l.number), std::move(wav));
            }
        for (const std::span<const Line> lines : dialogue_of(hero))
            for (const Line& l : lines) {
                // The hermit's lists are recognised by comparing array addresses. Each hero's
                // files get their own copy of the hermit's lines, all spoken in the hermit's
                // voice.
                const bool hermit =
                    lines.data() == k_hermit_lines || lines.data() == k_hermit_requests;
                std::vector<uint8_t> wav;
                if (!speak(hermit ? k_hermit_voice : k_voices[hero], l.french, wav, error))
                    return false;
                // Files are keyed by hero and line number, so numbers shared between the two
                // heroes do not collide.
                out.add(dialogue_voice_path(hero, l.number), std::move(wav));
            }
    }
    return true;
}
