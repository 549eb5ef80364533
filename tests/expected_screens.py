"""The screens as the program must write them, transcribed on their own from
the layout (counts of spaces, asterisks, underscores and line feeds), apart
from the C++ sources, so that the tests judge the program by them."""
SP=lambda n:' '*n
LF=lambda n:'\n'*n
IS='\u3000'
banner = (LF(6) + SP(28)+'*'*31+LF(1) + SP(28)+'*'+SP(29)+'*'+LF(1)
  + SP(28)+'* ミロカンテ・ヨルスバ「β版」*'+LF(1) + SP(28)+'*'+SP(29)+'*'+LF(1)
  + SP(28)+'*'*31+LF(2))
start = SP(2)+'起動させますか？'+SP(2)+LF(2) + SP(2)+'続行なら「1」を終了なら「00」を入力してください。'+LF(1)
menu = (SP(2)+'＜下の項目から番号を選んでください。＞'+LF(1) + '*'*74+LF(1)
  + SP(7)+'1. 平均体重を求める'+SP(1)+IS+SP(3)+'2.一日の消費カロリーを求める'+LF(1)
  + SP(7)+'3. 肥満度を求める'+LF(2)
  + SP(7)+'11. バージョン情報'+SP(7)+'22.このソフトについて'+SP(6)+LF(2)
  + SP(7)+'00.アプリケーションの終了'+LF(1) + '*'*74+LF(1) + LF(10))
E1='アプリケーションを終了します。'+LF(1)
E2='アプリケーションを終了しました。'+LF(1)
hint='半角の整数で入力してください。'+LF(1)
cont=lambda n:'引き続き作業を続けます。「1」を押してください'+LF(n)
version = LF(6)+SP(17)+'ミロカンテ・ヨルスバ「β版」Ver0.0'+LF(1)+SP(15)+'_'*41+LF(1)+LF(10)
about = (SP(5)+'_'*51+LF(2)
 + SP(5)+'この度は『ミロカンテ・ヨルスバ』をDLしていただき'+LF(1)
 + SP(5)+'誠にありがとうございます。現在このプログラムはβ版'+LF(1)
 + SP(5)+'であり、まだ未発達の点がいくつもありますがこれから'+LF(1)
 + SP(5)+'これから改良を重ねていくつもりですのでのでご了承く'+LF(1)
 + SP(5)+'ださい。ますようよろしくお願いいたします。'+LF(1)
 + SP(5)+'_'*52+LF(3)
 + SP(15)+'product by pelgrista58'+LF(9))
height4='身長を入力してください。'+LF(4)
height3='身長を入力してください。'+LF(3)
weight3='体重を入力してください。'+LF(3)
def avg_box(n): return SP(24)+'*'*30+LF(1)+IS*7+SP(10)+'*平均体重はおよそ %d kgです。*'.replace('%d',str(n))+LF(1)+SP(24)+'*'*30+LF(12)
def cal_box(n): return SP(24)+'*'*49+LF(1)+SP(24)+'* 一日の基本的な消費カロリーは約 %d Kcalです。*'.replace('%d',str(n))+LF(1)+SP(24)+'*'*49+LF(12)
def ob_box(n):
    row = ('*あなたの肥満度は約 %d ％です。*'.replace('%d',str(n))) if n is not None else '*身長が低すぎて求められません。*'
    return SP(28)+'*'*32+LF(1)+SP(28)+row+LF(1)+SP(28)+'*'*32+LF(12)
