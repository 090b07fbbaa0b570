; VMIRROR.COM: keeps the host's copy of the text screen in step through
; COM1 while a DOS tool runs, and makes DOS's Ctrl+C check, which the
; emulator's DOS lacks (new21).
;
;   VMIRROR file   loads the starting screen from `file` (4000 bytes of
;                  character/attribute pairs, then cursor column and row;
;                  without one the screen starts blank) and stays resident.
;   VMIRROR /S file
;                  right after the tool: writes the tool's exit code to
;                  `file` in decimal (then a space and L when a record
;                  lock failed or SHARE was not there, D when no DPMI host
;                  was found), then, when resident, sends a last frame
;                  that says so and waits until it has left the serial
;                  port. (One call instead of a batch ladder of IF
;                  ERRORLEVEL lines, which the shell reads again from the
;                  top each.)
;   VMIRROR        run again once resident: the same without the code.
;
; To the host, one frame whenever something changed, on a timer tick:
;   A5 5A flags waiting col row mode columns rows top bottom
;         { lo hi n (char attr)*n } FF FF sum
;   flags bit 0: the last frame, sent once the tool has ended
;         bit 1: attribute bit 7 gives a bright background, not blinking
;         bit 2: a graphics mode: no cells
;   waiting: keys in the BIOS keyboard buffer, not yet read
;   col row: the cursor of the page shown, as the BIOS holds it (off the
;         screen when the tool hides it there)
;   top bottom: the cursor's first and last scan line (top bit 5: hidden)
;   records: cells of the page shown, counted from its first
;   sum: the bytes from flags through FF FF added up (mod 256)
; A change of mode, size or page sends the whole page again.
; The host types on the emulator's own keyboard; where it cannot, and for a
; key no keyboard key gives, it sends 'K' ascii scan here, for the BIOS
; keyboard buffer.
        cpu 386
        org 100h

UART    equ 3F8h
MAXCELLS equ 4000               ; 80x50
STARTCELLS equ 2000             ; the screen handed over: 80x25
HEADLEN equ 9                   ; flags through bottom
TXSIZE  equ 8200                ; a frame with every cell changed fits
RECMAX  equ 255
MUXID   equ 0D6h                ; INT 2Fh: AL=0 installed? AL=1 scan, report idle
                                ; AL=2 what the emulator refused; AL=3 as 1,
                                ; the tool having ended
GIVEUP  equ 55                  ; ticks the final send may take (3 s)
QUIET   equ 3                   ; ms without a key that end the wait for keys
SETTLE  equ 60                  ; ms the wait for keys may take
FINAL   equ 01h
BRIGHT  equ 02h
GRAPHIC equ 04h

start:  jmp install

; ---------------- resident data ----------------
old08   dd 0
old0C   dd 0
old2F   dd 0
old21   dd 0
first23 dd 0                    ; the shell's own Ctrl+C handler
old16   dd 0
inline  db 0                    ; DOS reads a line from the console
brokeline db 0                  ; and Ctrl+C came in it
shortfalls db 0                 ; bit 0: a record lock failed or no SHARE, bit 1: no DPMI host
busy    db 0
final   db 0
head    times HEADLEN db 0      ; this scan's head
sent    times HEADLEN db 0FFh   ; the last frame's
shown   times 5 db 0            ; mode, columns, rows, first byte of the page
cells   dw 0                    ; bytes of the page shown
vseg    dw 0B800h
rxstate db 0
rxascii db 0
txpos   dw txbuf
txend   dw txbuf
savess  dw 0
savesp  dw 0

; ---------------- timer: scan after the BIOS tick ----------------
new08:  pushf
        call far [cs:old08]
        cmp byte [cs:busy],0
        jne .out
        mov byte [cs:busy],1
        mov [cs:savess],ss
        mov [cs:savesp],sp
        push cs
        pop ss
        mov sp,stacktop
        sti
        pusha
        push ds
        push es
        call scan
        pop es
        pop ds
        popa
        cli
        mov ss,[cs:savess]
        mov sp,[cs:savesp]
        mov byte [cs:busy],0
.out:   iret

; ---------------- what the BIOS says of the screen ----------------
; Fills head, cells and vseg from the BIOS data area; DS = 0 after.
readhead:
        xor ax,ax
        mov ds,ax
        mov bl,[cs:final]
        test byte [465h],20h    ; the mode register's blink bit
        jnz .blink
        or bl,BRIGHT
.blink: mov al,[449h]
        and al,7Fh              ; bit 7: set without clearing the screen
        mov [cs:head+4],al
        mov word [cs:vseg],0B800h
        cmp al,7
        jne .colour
        mov word [cs:vseg],0B000h
        jmp .text
.colour:
        cmp al,3
        jbe .text
        or bl,GRAPHIC
.text:  mov [cs:head],bl
        mov ax,[41Ch]           ; keys waiting: tail - head, round the buffer
        sub ax,[41Ah]
        jns .count
        add ax,[482h]
        sub ax,[480h]
.count: shr ax,1
        mov [cs:head+1],al
        mov al,[44Ah]
        mov [cs:head+5],al
        mov al,[484h]           ; rows - 1; a BIOS without it keeps 0
        inc al
        cmp al,1
        jne .rows
        mov al,25
.rows:  mov [cs:head+6],al
        xor bx,bx
        mov bl,[462h]
        and bl,7
        shl bx,1
        mov ax,[450h+bx]        ; the cursor of the page shown
        mov [cs:head+2],ax
        mov ax,[460h]           ; AL last line, AH first
        mov [cs:head+7],ah
        mov [cs:head+8],al
        mov ax,[44Eh]           ; where the page starts
        and ax,7FFEh
        mov [cs:shown+3],ax
        mov al,[cs:head+5]
        mul byte [cs:head+6]
        cmp ax,MAXCELLS
        jbe .fits
        mov ax,MAXCELLS
.fits:  test byte [cs:head],GRAPHIC
        jz .size
        xor ax,ax
.size:  shl ax,1
        mov [cs:cells],ax
        ret

; A new mode, size or page: every cell of it is to be sent.
regeometry:
        mov al,[cs:head+4]
        mov ah,[cs:head+5]
        mov dl,[cs:head+6]
        cmp al,[cs:shown]
        jne .new
        cmp ah,[cs:shown+1]
        jne .new
        cmp dl,[cs:shown+2]
        jne .new
        mov cx,[cs:shown+3]
        cmp cx,[cs:lastbase]
        je .ret
.new:   mov [cs:shown],al
        mov [cs:shown+1],ah
        mov [cs:shown+2],dl
        mov cx,[cs:shown+3]
        mov [cs:lastbase],cx
        mov ds,[cs:vseg]
        mov si,cx
        mov di,shadow
        mov cx,[cs:cells]
        shr cx,1
        jcxz .ret
.flip:  lodsw
        not ax
        stosw
        loop .flip
.ret:   ret

lastbase dw 0FFFFh

; ---------------- scan: compare the screen with the shadow ----------------
; Builds one frame in txbuf from the differences, then starts sending it.
; Cells that do not fit stay different and go in the next frame.
scan:   cld
        mov ax,[cs:txpos]
        cmp ax,[cs:txend]
        jne .ret                ; the last frame is still on its way
        push cs
        pop es
        call readhead
        call regeometry
        xor dx,dx               ; dl: anything to send
        mov si,head
        mov di,sent
        mov cx,HEADLEN
        push ds
        push cs
        pop ds
        repe cmpsb
        pop ds
        je .same
        inc dl
.same:  mov ds,[cs:vseg]
        mov di,txbuf+2+HEADLEN  ; records go after the head
        xor bx,bx               ; cell offset (bytes) in the page
.find:  cmp bx,[cs:cells]
        jae .done
        mov si,[cs:lastbase]
        add si,bx
        lea di,[shadow+bx]
        mov cx,[cs:cells]
        sub cx,bx
        shr cx,1
        repe cmpsw
        je .nomore
        sub si,[cs:lastbase]
        lea bx,[si-2]           ; first different cell
        mov di,[cs:recend]
        cmp di,txbuf+TXSIZE-4-RECMAX*2
        ja .done                ; no room: the rest goes next time
        inc dl
        mov ax,bx
        shr ax,1
        stosw                   ; position
        push di
        inc di                  ; count goes here
        xor cx,cx
.run:   cmp bx,[cs:cells]
        jae .rend
        cmp cx,RECMAX
        jae .rend
        mov si,[cs:lastbase]
        mov ax,[si+bx]
        cmp ax,[es:shadow+bx]
        je .rend
        mov [es:shadow+bx],ax
        stosw
        inc cx
        add bx,2
        jmp .run
.rend:  pop si
        mov [es:si],cl
        mov [cs:recend],di
        jmp .find
.nomore:
.done:  mov di,[cs:recend]
        mov word [cs:recend],txbuf+2+HEADLEN
        or dl,dl
        jz .ret
        push cs
        pop ds
        mov word [txbuf],5AA5h
        mov si,head
        push di
        mov di,sent
        mov cx,HEADLEN
        rep movsb
        mov si,head
        mov di,txbuf+2
        mov cx,HEADLEN
        rep movsb
        pop di
        mov ax,0FFFFh
        stosw
        mov si,txbuf+2
        xor al,al
.sum:   cmp si,di
        jae .sumd
        add al,[si]
        inc si
        jmp .sum
.sumd:  stosb
        cli
        mov word [txpos],txbuf
        mov [txend],di
        sti
        call kick
.ret:   ret

recend  dw txbuf+2+HEADLEN

; Asks the UART for a transmit interrupt: writing IER again raises one
; when the transmitter is already empty.
kick:   push ax
        push dx
        mov dx,UART+1
        mov al,03h
        out dx,al
        pop dx
        pop ax
        ret

; ---------------- COM1 interrupt ----------------
new0C:  pusha
        push ds
        push cs
        pop ds
.next:  mov dx,UART+2
        in al,dx
        test al,1
        jnz .eoi
        and al,0Eh
        cmp al,2
        je .tx
        cmp al,4
        je .rx
        cmp al,0Ch
        je .rx
        mov dx,UART+5           ; line status, then modem status
        in al,dx
        mov dx,UART+6
        in al,dx
        jmp .next
.tx:    mov si,[txpos]
        mov cx,16               ; the FIFO takes this many
        mov dx,UART
.put:   cmp si,[txend]
        jae .sent
        lodsb
        out dx,al
        loop .put
.sent:  mov [txpos],si
        jmp .next
.rx:    mov dx,UART+5
        in al,dx
        test al,1
        jz .next
        mov dx,UART
        in al,dx
        call received
        jmp .rx
.eoi:   mov al,20h
        out 20h,al
        pop ds
        popa
        iret

; One byte from the host (DS = CS).
received:
        cmp byte [rxstate],1
        je .ascii
        cmp byte [rxstate],2
        je .scan
        cmp al,'K'
        jne .ret
        mov byte [rxstate],1
.ret:   ret
.ascii: mov [rxascii],al
        mov byte [rxstate],2
        ret
.scan:  mov byte [rxstate],0
        mov ah,al
        mov al,[rxascii]
        ; into the BIOS buffer when it has room
        push ds
        xor bx,bx
        mov ds,bx
        mov bx,[41Ch]
        mov si,bx
        add si,2
        cmp si,3Eh
        jb .fits
        mov si,1Eh
.fits:  cmp si,[41Ah]
        je .full
        mov [bx+400h],ax
        mov [41Ch],si
.full:  pop ds
        ret

; ---------------- INT 21h: DOS's Ctrl+C check ----------------
; The emulator's DOS reads Ctrl+C as any other key. DOS itself looks for
; it in front of every character function but 06h and 07h, in the key
; that 01h and 08h read and in the line that 0Ah, or 3Fh from the console,
; reads: it takes the key, echoes ^C and raises INT 23h, whose handler the
; tool may have made its own; when that returns, the function runs again.
; Without a handler of the tool's the program ends, as DOS's own handler
; ends it.
new21:  cmp ah,5Ch
        je .lock
        cmp ah,3Fh
        je .handle
        cmp ah,0Ch
        ja .chain
        cmp ah,06h
        je .chain
        cmp ah,07h
        je .chain
        or ah,ah
        jz .chain
        push ax
        mov ah,01h
        int 16h
        jz .none
        cmp al,03h
        jne .none
        xor ah,ah               ; Ctrl+C waits: DOS takes it
        int 16h
        call breaks
        pop ax
        jmp new21
.none:  pop ax
        cmp ah,01h
        je .read
        cmp ah,08h
        je .read
        cmp ah,0Ah
        jne .chain
        push ax                 ; a line read: Ctrl+C may end it
        call readline
        jc .broke
        add sp,2
        iret
.read:  push ax                 ; a key read: Ctrl+C may be the one it gets
        mov ah,08h              ; read unechoed: DOS echoes ^C, not the key
        pushf
        call far [cs:old21]
        cmp al,03h
        je .broke
        push bp
        mov bp,sp
        mov ah,[bp+3]           ; the function asked for, as DOS leaves AH
        pop bp
        cmp ah,01h
        jne .got
        push ax                 ; 01h echoes the key it read
        push dx
        mov dl,al
        mov ah,02h
        pushf
        call far [cs:old21]
        pop dx
        pop ax
.got:   add sp,2
        iret                    ; these functions leave the flags alone
.broke: call breaks
        pop ax
        jmp new21
.handle:
        or bx,bx                ; standard input, when it is the console
        jnz .chain
        call fromconsole
        jnc .chain
        push ax
        call readline
        jc .broke
        add sp,2
        retf 2                  ; the flags as the call left them
.chain: jmp far [cs:old21]
; Only watched: a record lock that fails is what the emulator cannot give.
.lock:  pushf
        call far [cs:old21]
        jnc .locked
        or byte [cs:shortfalls],1
        stc                     ; the OR cleared it
.locked:
        retf 2                  ; the flags as the call left them

; The line read of AX, with new16 watching its keys: carry set when
; Ctrl+C came in it (and ended it), else the flags as the call left them.
readline:
        mov byte [cs:inline],1
        pushf
        call far [cs:old21]
        mov byte [cs:inline],0
        cmp byte [cs:brokeline],0
        je .ret
        mov byte [cs:brokeline],0
        stc
.ret:   ret

; ---------------- INT 16h: Ctrl+C in a line DOS reads ----------------
; The emulator's DOS reads the console's line through INT 16h and would
; keep Ctrl+C in it; it ends the line instead, as Enter, and readline
; raises the break.
new16:  cmp byte [cs:inline],0
        je .chain
        cmp ah,00h
        je .read
        cmp ah,10h
        jne .chain
.read:  pushf
        call far [cs:old16]
        cmp al,03h
        jne .done
        mov byte [cs:brokeline],1
        mov ax,1C0Dh
.done:  iret
.chain: jmp far [cs:old16]

; Carry set when standard input is the console.
fromconsole:
        push ax
        push bx
        push dx
        mov ax,4400h
        xor bx,bx
        pushf
        call far [cs:old21]
        jc .not
        and dl,81h              ; a device, the console's input
        cmp dl,81h
        jne .not
        pop dx
        pop bx
        pop ax
        stc
        ret
.not:   pop dx
        pop bx
        pop ax
        clc
        ret

; Ctrl+C taken: ^C on the screen, then the tool's INT 23h, or the end.
breaks: push ax
        push dx
        push ds
        mov ah,09h
        push cs
        pop ds
        mov dx,breakecho
        pushf
        call far [cs:old21]
        xor ax,ax
        mov ds,ax
        mov ax,[23h*4]
        mov dx,[23h*4+2]
        pop ds
        cmp ax,[cs:first23]
        jne .theirs
        cmp dx,[cs:first23+2]
        jne .theirs
        mov ax,4C00h
        pushf
        call far [cs:old21]
.theirs:
        pop dx
        pop ax
        int 23h
        ret

breakecho db '^C',13,10,'$'

; ---------------- INT 2Fh ----------------
new2F:  cmp ah,MUXID
        je .ours
        cmp ax,1000h            ; SHARE installed?
        je .share
        cmp ax,1687h            ; a DPMI host?
        jne .chain
        pushf
        call far [cs:old2F]
        or ax,ax
        jz .found
        or byte [cs:shortfalls],2
.found: iret
.share: pushf
        call far [cs:old2F]
        cmp al,0FFh
        je .found
        or byte [cs:shortfalls],1
        iret
.chain: jmp far [cs:old2F]
.ours:  cmp al,0
        jne .asked
        mov al,0FFh
        iret
.asked: cmp al,2                ; AL=2: what the emulator refused, in AL
        jne .scan
        mov al,[cs:shortfalls]
        iret
.scan:  ; AL=1: scan now unless a scan runs; AL=1 back when nothing is
        ; left to send and the transmitter is empty, 2 when only the
        ; UART still holds bytes (no interrupt tells when they have gone).
        ; AL=3: the same, and every frame from now on is the last one.
        cmp al,3
        jne .any
        mov byte [cs:final],FINAL
.any:   cmp byte [cs:busy],0
        jne .notidle
        mov byte [cs:busy],1
        pusha
        push ds
        push es
        call scan
        pop es
        pop ds
        popa
        mov byte [cs:busy],0
        push dx
        mov ax,[cs:txpos]
        cmp ax,[cs:txend]
        jne .busytx
        mov dx,UART+5
        in al,dx
        pop dx
        test al,40h
        jz .emptying
        mov al,1
        iret
.emptying:
        mov al,2
        iret
.busytx:
        pop dx
.notidle:
        xor al,al
        iret

; ---------------- start ----------------
install:
        mov ah,4Dh              ; the last program's exit code, before
        int 21h                 ; anything of ours could change it
        mov [lastcode],al
        mov si,81h
        call tailword
        jc .plain
        cmp word [bx],'/S'
        je .code
        cmp word [bx],'/s'
        jne .plain
.code:  cmp byte [bx+2],0
        jne .plain
        call tailword
        jc .sync
        mov ax,MUXID*256        ; what the resident copy saw, if there is one
        int 2Fh
        cmp al,0FFh
        jne .save
        mov ax,MUXID*256+2
        int 2Fh
        mov [refused],al
.save:  call savecode
.sync:  mov ax,MUXID*256
        int 2Fh
        cmp al,0FFh
        je finish
        mov ax,4C00h
        int 21h
.plain: mov ax,MUXID*256
        int 2Fh
        cmp al,0FFh
        je finish
        mov dx,[screenname]
        call loadscreen
        call setupuart
        call hook
        ; nothing of ours is needed from the environment
        mov es,[2Ch]
        mov ah,49h
        int 21h
        mov dx,resident_end+15
        shr dx,4
        mov ax,3100h
        int 21h

; Resident already: sends the rest, waits until it has left, gives up
; after GIVEUP ticks.
finish: xor ax,ax
        mov es,ax
        mov ax,MUXID*256+3      ; a last frame at once: the host stops typing
        int 2Fh                 ; while the keys on their way land
        call settle
        mov bx,[es:46Ch]
.again: mov ax,MUXID*256+3
        int 2Fh
        cmp al,1
        je .ok
        cmp al,2                ; the UART is emptying: ask again at once
        je .tick                ; rather than sleep to the next timer tick
        sti
        hlt
.tick:  mov ax,[es:46Ch]
        sub ax,bx
        cmp ax,GIVEUP
        jb .again
        mov ax,4C01h
        int 21h
.ok:    mov ax,4C00h
        int 21h

; Waits until the keyboard has been quiet for QUIET ms, at most SETTLE
; ms: keys typed just before the tool ended are still on their way from
; the keyboard controller, a scan code every fraction of a millisecond,
; and the last frame is to count them among the keys left unread.
; ES = 0.
settle: mov si,SETTLE
        xor di,di               ; quiet milliseconds so far
.ms:    mov bx,[es:41Ch]
        mov ah,86h              ; wait CX:DX microseconds
        xor cx,cx
        mov dx,1000
        int 15h
        in al,64h               ; a scan code not yet read
        test al,1
        jnz .busy
        cmp bx,[es:41Ch]
        jne .busy
        inc di
        cmp di,QUIET
        jae .ret
        jmp .next
.busy:  xor di,di
.next:  dec si
        jnz .ms
.ret:   ret

; The next word of the command tail from SI on, ended with a zero: BX
; and [screenname] its start, SI past it; carry set when there is none.
tailword:
        mov word [screenname],0
.skip:  lodsb
        cmp al,' '
        je .skip
        cmp al,13
        je .none
        or al,al
        jz .none
        lea bx,[si-1]
        mov [screenname],bx
.name:  lodsb
        cmp al,' '
        je .end
        cmp al,13
        jne .name
.end:   mov byte [si-1],0
        cmp al,13
        jne .ok
        dec si                  ; on that zero: no word follows
.ok:    clc
        ret
.none:  stc
        ret

; The exit code in decimal, CR LF, into the file named at BX.
savecode:
        mov dx,bx
        mov ah,3Ch
        xor cx,cx
        int 21h
        jc .ret
        mov bx,ax
        mov di,codetext+3
        mov al,[lastcode]
        mov cl,10
.digit: xor ah,ah
        div cl
        add ah,'0'
        dec di
        mov [di],ah
        or al,al
        jnz .digit
        mov si,codetext+3       ; then " L", " D" or " LD" for what was refused
        mov al,[refused]
        or al,al
        jz .write
        mov byte [si],' '
        inc si
        test al,1
        jz .dpmi
        mov byte [si],'L'
        inc si
.dpmi:  test byte [refused],2
        jz .write
        mov byte [si],'D'
        inc si
.write: mov word [si],0A0Dh
        mov dx,di
        lea cx,[si+2]
        sub cx,di
        mov ah,40h
        int 21h
        mov ah,3Eh
        int 21h
.ret:   ret

lastcode db 0
refused db 0
screenname dw 0
codetext db '000',13,10,0,0,0

; The starting screen from the file named at DX (0: none), else blank.
loadscreen:
        mov di,shadow
        mov cx,STARTCELLS
        mov ax,0720h
        rep stosw
        mov word [startcur],0
        or dx,dx
        jz .show
        mov ax,3D00h
        int 21h
        jc .show
        mov bx,ax
        mov ah,3Fh
        mov cx,STARTCELLS*2
        mov dx,shadow
        int 21h
        mov ah,3Fh
        mov cx,2
        mov dx,startcur
        int 21h
        mov ah,3Eh
        int 21h
.show:  push es
        mov ax,0B800h
        mov es,ax
        xor di,di
        mov si,shadow
        mov cx,STARTCELLS
        rep movsw
        pop es
        mov dx,[startcur]       ; DL column, DH row
        mov ah,02h
        xor bh,bh
        int 10h
        ; the shadow holds this page already: the first frame sends no cell
        push ds
        call readhead
        pop ds
        mov si,head+4
        mov di,shown
        movsw
        movsb
        mov ax,[shown+3]
        mov [lastbase],ax
        ret

startcur dw 0

; 115200 baud, 8N1, FIFO on, receive interrupts.
setupuart:
        cli
        mov dx,UART+1
        xor al,al
        out dx,al
        mov dx,UART+3
        mov al,80h
        out dx,al
        mov dx,UART
        mov al,1
        out dx,al
        inc dx
        xor al,al
        out dx,al
        mov dx,UART+3
        mov al,03h
        out dx,al
        mov dx,UART+2
        mov al,07h
        out dx,al
        mov dx,UART+4
        mov al,0Bh
        out dx,al
        mov dx,UART+5
        in al,dx
        mov dx,UART
        in al,dx
        mov dx,UART+6
        in al,dx
        sti
        ret

; The vectors taken over, in the order they are set (the timer last, once
; the rest is in place), each with where its old value goes and the new
; handler (0: only noted).
vectors db 0Ch, 2Fh, 21h, 16h, 08h, 23h
VECTORS equ $ - vectors
oldof   dw old0C, old2F, old21, old16, old08, first23
newof   dw new0C, new2F, new21, new16, new08, 0

hook:   xor si,si
.note:  mov ah,35h
        mov al,[vectors+si]
        int 21h
        mov di,si
        shl di,1
        mov di,[oldof+di]
        mov [di],bx
        mov [di+2],es
        inc si
        cmp si,VECTORS
        jb .note
        push cs
        pop es
        xor si,si
.take:  mov di,si
        shl di,1
        mov dx,[newof+di]
        or dx,dx
        jz .next
        mov ah,25h
        mov al,[vectors+si]
        int 21h
.next:  inc si
        cmp si,VECTORS
        jb .take
        cli
        in al,21h
        and al,0EFh             ; IRQ4
        out 21h,al
        mov dx,UART+1
        mov al,01h
        out dx,al
        sti
        ret

; ---------------- resident buffers, past the file ----------------
file_end:
absolute file_end
alignb 2
shadow  resw MAXCELLS
txbuf   resb TXSIZE
        resb 512
stacktop:
resident_end:
